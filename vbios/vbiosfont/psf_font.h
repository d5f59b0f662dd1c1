// A table written out as a Linux console font: PSF version 1, 256 glyphs 8 pixels wide, with a
// Unicode table when the glyphs' code page is known.
//
// PSF1 rather than PSF2: it holds exactly what a VGA table is (256 or 512 glyphs, 8 pixels
// wide, one byte a row) and is what Debian's own VGA-style console fonts are; setfont, the
// kernel and every reader of PSF2 read it, and its Unicode table of 16-bit values holds every
// character a PC code page has.
#pragma once

#include <cstdio>

constexpr unsigned char psf1_magic[2] = {0x36, 0x04};
constexpr unsigned psf1_has_unicode_table = 0x02;
constexpr unsigned psf1_separator = 0xFFFF;
constexpr long psf1_header_bytes = 4;

// Writes the glyphs (256 x height bytes) into the open stream as a PSF1 font, with one
// Unicode table entry for each glyph when characters (256 values, 0 for none) is given.
// Returns false when a write failed.
bool write_psf1(std::FILE* out, const unsigned char* glyphs, int height, const char32_t* characters);
