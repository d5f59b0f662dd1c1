// The checksum fixer command: `dulp file.rom`, from the argument check to the closed file.
#pragma once

// Exit statuses, one name per kind of end; the caller sees the low 8 bits (-1 as 255).
enum dulp_status : int {
    dulp_ok = 0,
    dulp_usage = -1,            // not exactly one argument
    dulp_write_failed = -1,     // the correction byte could not be written, or the close failed
    dulp_invalid_file = -2,     // no option ROM header
    dulp_cannot_open = -3,      // missing, not a regular file, or not open to reading and writing
    dulp_cannot_read = -3,      // a read failed while summing
    dulp_length_mismatch = -4,  // the file is not exactly block count x 512 bytes long
};

// The whole run; every message goes to standard output.
dulp_status run_dulp(int argc, char** argv);
