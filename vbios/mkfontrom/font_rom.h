// The font ROM image: the option ROM header, the init code, the packed font, zeros up to a
// whole number of 512-byte blocks, and the correction byte last.
#pragma once

#include <cstdio>

#include "font_rom_layout.h"  // the bytes mkfontrom sets, made from font_rom_layout.asm
#include "option_rom.h"

constexpr long glyph_count = 256;
constexpr long max_glyph_bytes = 32;  // bytes per glyph
constexpr long max_font_bytes = glyph_count * max_glyph_bytes;

enum class font_rom_kind {
    once,      // unpacks the font into scratch memory and loads it once
    resident,  // keeps the font and an INT 10h handler that loads it again after mode sets
};

struct font_rom_code {
    const unsigned char* bytes;
    long length;
};

font_rom_code init_code(font_rom_kind kind);

// The whole KB that a resident ROM takes off the top of base memory for a font of the height.
long resident_kb(long height);

struct font_rom {
    long image_bytes;   // 0 when the packing failed
    long packed_bytes;  // the packed font's length
};

// Builds the image of a ROM for the font into the module's image buffer (font_rom_image),
// its correction byte last, so that its bytes sum to 0 as dulp makes them.
font_rom build_font_rom(const unsigned char* glyphs, long height, font_rom_kind kind, bool show);
const unsigned char* font_rom_image();

// Writes the image into the open, empty stream once, and closes the stream. 0, or -1 when the
// write or the close failed; the stream is closed either way.
int write_font_rom(std::FILE* output, long image_bytes);
