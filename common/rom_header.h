// Option ROM header: the first three bytes of a ROM image.
#pragma once

#include <cstdint>

// Bytes 0x55, 0xAA read together as a little-endian word.
constexpr unsigned rom_signature = 0xAA55;
constexpr long rom_block_bytes = 512;
constexpr unsigned max_rom_blocks = 255;
// The largest image a header can declare: 255 blocks of 512 bytes.
constexpr long max_rom_bytes = max_rom_blocks * rom_block_bytes;

// True when the header opens an option ROM: signature 0xAA55 and a block count of 1..255.
// A caller that could not read the header passes a negative signature or block count.
bool is_option_rom_header(long signature, long block_count);
