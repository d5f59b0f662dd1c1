// The Linux console's font format, PSF versions 1 and 2, as the reader (font_file.cpp) takes it
// and the writer below writes it: each fact of the format once.
//
// A table is written as PSF1 rather than PSF2: it holds exactly what a VGA table is (256 or 512
// glyphs, 8 pixels wide, one byte a row) and is what Debian's own VGA-style console fonts are;
// setfont, the kernel and every reader of PSF2 read it, and its Unicode table of 16-bit values
// holds every character a PC code page has.
#pragma once

#include <cstdio>

// PSF1: the magic, a mode byte, the height; then 256 or 512 glyphs of one byte a row; then,
// when the mode says so, the Unicode table: for each glyph its characters as 16-bit
// little-endian values, perhaps sequences each after a sequence mark, and an entry end.
constexpr unsigned char psf1_magic[2] = {0x36, 0x04};
constexpr long psf1_header_bytes = 4;
constexpr unsigned psf1_mode_512 = 0x01;        // 512 glyphs in place of 256
constexpr unsigned psf1_mode_table = 0x02;      // a Unicode table follows the glyphs
constexpr unsigned psf1_mode_sequences = 0x04;  // the table holds sequences, so it is there too
constexpr unsigned psf1_entry_end = 0xFFFF;
constexpr unsigned psf1_sequence_start = 0xFFFE;

// PSF2: the magic, then little-endian 32-bit version, header size, flags, glyph count, bytes
// per glyph, height and width; the glyphs start at the header size. Its Unicode table is UTF-8,
// with single bytes for the marks.
constexpr unsigned char psf2_magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr long psf2_header_bytes = 32;  // the fields; the header's own size field may say more
constexpr unsigned psf2_flag_table = 0x01;
constexpr unsigned psf2_entry_end = 0xFF;
constexpr unsigned psf2_sequence_start = 0xFE;

// Writes the glyphs (256 x height bytes) into the open stream as a PSF1 font, with one
// Unicode table entry for each glyph when characters (256 values, 0 for none) is given.
// Returns false when a write failed.
bool write_psf1(std::FILE* out, const unsigned char* glyphs, int height, const char32_t* characters);
