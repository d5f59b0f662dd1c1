// The grabber's run: the video BIOS ROM at C000:0000 copied into "tqb.bin" in the current
// directory, as long as its own header says. It prints nothing: how the run ended comes back
// as a result, which the command tells (romdump_command.h).
#pragma once

// Linear address of C000:0000, where the video BIOS ROM is mapped.
inline constexpr unsigned long rom_base_address = 0xC0000;
inline constexpr const char* rom_file_name = "tqb.bin";

// Exit statuses, one per kind of end.
enum romdump_status : int {
    romdump_ok = 0,
    romdump_cannot_read = 1,    // the memory source cannot be opened, is no file or device, or ends early
    romdump_cannot_create = 2,  // "tqb.bin" cannot be created, is the memory source or standard output
    romdump_write_failed = -1,  // a write or the close of "tqb.bin" failed; seen as 255
};
// A caller tells the ends apart by the low 8 bits it sees: from success, from a failed close
// (255, as a failed close has always ended the run), and from each other.
static_assert((romdump_write_failed & 0xFF) == 255);
static_assert([] {
    const int seen[] = {romdump_ok & 0xFF, romdump_cannot_read & 0xFF, romdump_cannot_create & 0xFF,
                        romdump_write_failed & 0xFF};
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            if (seen[i] == seen[j]) {
                return false;
            }
        }
    }
    return true;
}());

// Why a run did not end with romdump_ok.
enum romdump_reason : int {
    romdump_no_reason,
    romdump_system_error,     // the system's error number is in the result
    romdump_no_header,        // the source ends before the ROM header
    romdump_short_image,      // the source ends inside the ROM image
    romdump_not_memory,       // the source is neither a regular file nor a character device
    romdump_same_as_source,   // "tqb.bin" is the memory source itself
    romdump_standard_output,  // "tqb.bin" is standard output (`romdump > tqb.bin`)
};

struct romdump_result {
    romdump_status status;
    bool header_valid;      // the ROM's header passed its test; known once the source was read
    romdump_reason reason;  // romdump_no_reason for romdump_ok
    int error_number;       // errno, for romdump_system_error
};

// Reads the ROM from the memory source (see physical_memory.h), then creates "tqb.bin" and
// writes the image to it. A bad header does not stop the copy.
romdump_result grab_video_rom(const char* source);
