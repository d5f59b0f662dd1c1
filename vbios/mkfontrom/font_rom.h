// The font ROM image: the option ROM header, the init code, the packed font, zeros up to a
// whole number of 512-byte blocks, and the correction byte last.
#pragma once

#include <cstdio>

#include "rom_header.h"

constexpr long glyph_count = 256;
constexpr long max_glyph_bytes = 32;  // bytes per glyph
constexpr long max_font_bytes = glyph_count * max_glyph_bytes;

// Where the init code keeps the bytes that mkfontrom sets.
constexpr long rom_block_count_offset = 2;
constexpr long glyph_height_offset = 6;
constexpr long show_flag_offset = 7;

enum class raw_font_status {
    ok,
    unreadable,  // missing, a folder, or a read failed
    bad_length,  // not 256 glyphs of 1..32 bytes
};

struct font_load {
    raw_font_status status;
    long height;        // bytes per glyph when ok
    long length_bytes;  // the file's length as found; -1 when it could not be told
};

// Reads a font file of raw glyphs, 256 glyphs of H bytes each (H = length / 256), into glyphs.
font_load load_font_file(const char* path, unsigned char (&glyphs)[max_font_bytes]);

struct font_rom {
    long image_bytes;   // 0 when the packing failed
    long packed_bytes;  // the packed font's length
};

// Builds the image of a ROM for the font into the module's image buffer (font_rom_image).
// The correction byte is left 0: write_font_rom puts it in place.
font_rom build_font_rom(const unsigned char* glyphs, long height, bool show);
const unsigned char* font_rom_image();

// Writes the image into the open, empty stream, then sums it and puts the correction byte
// last as dulp does, and closes the stream. 0, or -1 when a write, the sum or the close failed;
// the stream is closed either way.
int write_font_rom(std::FILE* output, long image_bytes);
