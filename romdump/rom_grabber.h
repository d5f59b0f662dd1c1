// The grabber's run: the video BIOS ROM at C000:0000 copied into "tqb.bin" in the current
// directory, as long as its own header says.
#pragma once

// Linear address of C000:0000, where the video BIOS ROM is mapped.
inline constexpr unsigned long rom_base_address = 0xC0000;
inline constexpr const char* rom_file_name = "tqb.bin";

// Exit statuses, one per kind of end.
enum romdump_status : int {
    romdump_ok = 0,
    romdump_cannot_read = 1,    // the memory source cannot be opened, is no file or device, or ends early
    romdump_cannot_create = 2,  // "tqb.bin" cannot be created, or is the memory source
    romdump_write_failed = -1,  // a write or the close of "tqb.bin" failed; seen as 255
};

// Reads the ROM from the memory source (see physical_memory.h), then creates "tqb.bin" and
// writes the image to it. A bad header is reported and the image copied all the same.
romdump_status grab_video_rom(const char* source);
