// The font ROM maker: `mkfontrom [--show] <font> <outfile>`, from the arguments to the
// closed ROM file.
#pragma once

// Exit statuses, one name per kind of end.
enum mkfontrom_status : int {
    mkfontrom_ok = 0,
    mkfontrom_usage = 1,          // not [--show] and two names
    mkfontrom_bad_font = 2,       // the font cannot be read or is not 256 glyphs of 1..32 bytes
    mkfontrom_same_file = 3,      // the output names the font file
    mkfontrom_cannot_create = 4,  // the output cannot be created
    mkfontrom_write_failed = 5,   // packing, a write or the close of the output failed
};

// The whole run; every message goes to standard output.
mkfontrom_status run_mkfontrom(int argc, char** argv);
