// The font ROM image: the option ROM header, the init code, the packed font, zeros up to a
// whole number of 512-byte blocks, and the correction byte last.
#pragma once

#include <cstdio>

#include "font_file.h"        // font_glyph_count, max_glyph_height, bios_font_heights
#include "font_rom_layout.h"  // the bytes mkfontrom sets, made from font_rom_layout.asm
#include "option_rom.h"

constexpr long max_font_bytes = font_glyph_count * max_glyph_height;  // one byte a glyph's row

enum class font_rom_kind {
    once,         // unpacks the font into scratch memory and loads it once
    resident,     // keeps the font and an INT 10h handler that loads it again after mode sets
    all_heights,  // resident, with a font of each height of the video BIOS's (8, 14, 16)
};

// The fonts of an all-heights ROM, in the order of its tables: 8x16, 8x14, 8x8, one after the
// other.
constexpr long all_heights[] = {16, 14, 8};
constexpr long all_heights_font_bytes = font_glyph_count * (16 + 14 + 8);

// The kind of ROM made for a font of the height when kind is asked for. A font of another height
// than the video BIOS's own (bios_font_heights) matches no BIOS font, so no mode set would let a
// resident ROM load it again: such a font gets the load-once ROM; an all-heights ROM is what
// is asked.
font_rom_kind rom_kind_for(font_rom_kind asked, long height);

struct font_rom_code {
    const unsigned char* bytes;
    long length;
};

// The code of the ROM of the kind that rom_kind_for gives, with the --show code or without it:
// the header, the init code and, in a resident ROM, the handler that its block holds. An
// all-heights ROM's code is one for every height.
font_rom_code init_code(font_rom_kind kind, long height, bool show);

// The whole KB that a resident ROM takes off the top of base memory for a font of the height
// (8, 14 or 16): the handler and its data, then the glyphs.
long resident_kb(long height);
// The whole KB that an all-heights ROM takes: the handler and its data, then the three fonts.
long all_heights_kb();

struct font_rom {
    long image_bytes;    // 0 when the packing failed
    long packed_bytes;   // the packed font's length
    font_rom_kind kind;  // what was made: rom_kind_for the kind asked for
};

// Builds the image of a ROM for the font into the module's image buffer (font_rom_image),
// its correction byte last, so that its bytes sum to 0 as dulp makes them. With a card, the
// image carries a PCI data structure that names it, after the packed font, so that the system
// BIOS runs it from that card's expansion ROM socket.
font_rom build_font_rom(const unsigned char* glyphs, long height, font_rom_kind kind, bool show,
                        const pci_card* pci = nullptr);

// The same for an all-heights ROM of the three fonts (all_heights_font_bytes, in the order of
// all_heights).
font_rom build_all_heights_rom(const unsigned char* glyphs, bool show, const pci_card* pci = nullptr);
const unsigned char* font_rom_image();

// Writes the image into the open, empty stream once, and closes the stream. 0, or -1 when the
// write or the close failed; the stream is closed either way.
int write_font_rom(std::FILE* output, long image_bytes);
