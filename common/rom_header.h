// Option ROM header: the first three bytes of a ROM image.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes 0x55, 0xAA read together as a little-endian word.
constexpr unsigned rom_signature = 0xAA55;
constexpr long rom_block_bytes = 512;
constexpr unsigned max_rom_blocks = 255;
// The largest image a header can declare: 255 blocks of 512 bytes.
constexpr long max_rom_bytes = max_rom_blocks * rom_block_bytes;
// The signature word, then the block count.
constexpr std::size_t rom_header_bytes = 3;

// The header's two fields; -1 where the bytes ended before the field.
struct rom_header_fields {
    long signature;    // bytes 0 and 1 as a little-endian word
    long block_count;  // byte 2: the image length in units of 512 bytes
};

// The fields of the first count bytes of an image (count may be less than three, when the
// image or the file ends early; bytes past the header are not looked at).
rom_header_fields decode_rom_header(const unsigned char* bytes, std::size_t count);

// True when the header opens an option ROM: signature 0xAA55 and a block count of 1..255.
// A header that could not be read whole (a field of -1) is not one.
bool is_option_rom_header(rom_header_fields header);
