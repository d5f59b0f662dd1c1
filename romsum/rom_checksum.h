// The steps of fixing an option ROM image's checksum, each on the open image stream.
#pragma once

#include <cstdint>
#include <cstdio>

#include "option_rom.h"

// Reads the three header bytes from the current position (the start of a freshly opened file);
// a field is -1 where the file ended or a read failed before it.
rom_header_fields read_rom_header(std::FILE* stream);

struct image_sum {
    bool read_ok;      // false when a read failed or the file ended before the last summed byte
    std::uint8_t sum;  // bytes 0 .. image_bytes - 2, modulo 256
};

// Rewinds and adds up the declared image but its last byte, the correction byte.
image_sum sum_image(std::FILE* stream, long image_bytes);

// Puts the correction byte over the last byte of the image, at image_bytes - 1 (the byte the sum
// left out, wherever the file ends by now), and closes the stream, which writes it out. 0, or -1
// when the seek, the write or the close failed; the stream is closed either way.
int write_correction(std::FILE* stream, long image_bytes, std::uint8_t correction);
