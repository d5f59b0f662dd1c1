// Font files built for the tests of the font reader and of mkfontrom: glyph tables, PSF1 and
// PSF2 console fonts of generated or given glyphs, gzip compression, and a gzip file unpacked
// by gzip itself.
#pragma once

#include <cstdint>
#include <string>

// A table of count glyphs of height bytes, every row differing with glyph, row and seed, so
// that a table read from the wrong offset or with the wrong height does not match.
std::string glyph_table(int count, int height, int seed);

constexpr int psf1_mode_512 = 1;
constexpr int psf1_mode_table = 2;

// A PSF1 font: magic, mode, height, the glyphs (256 or 512 by the mode), and with the table
// flag a Unicode table (a 16-bit code for each glyph, then the 0xFFFF end of its entry). The
// glyphs are glyph_table's of the seed, or given (as many as the mode says, or fewer for a
// font cut short).
std::string psf1(int mode, int height, int seed = 1);
std::string psf1_of(int mode, int height, const std::string& glyphs);

struct psf2_fields {
    std::uint32_t header_bytes = 32;
    std::uint32_t flags = 0;  // 1: a Unicode table follows the glyphs
    std::uint32_t count = 256;
    std::uint32_t glyph_bytes = 16;
    std::uint32_t height = 16;
    std::uint32_t width = 8;
    std::uint32_t glyphs_present = 0xFFFFFFFF;  // glyphs in the file; all by default
};

// One field changed from the defaults.
psf2_fields psf2_with(std::uint32_t psf2_fields::*field, std::uint32_t value);

// A PSF2 font: the header, bytes up to its header size that look like glyphs, the glyphs, and
// with flag 1 a Unicode table (one UTF-8 character for each glyph present, then 0xFF). The
// glyphs are glyph_table's of the seed, or given.
std::string psf2(const psf2_fields& f, int seed = 2);
std::string psf2_of(const psf2_fields& f, const std::string& glyphs);

// The bytes as a gzip file holds them.
std::string gzipped(const std::string& bytes);

// A gzip file's contents as `gzip -dc` gives them; "" when gzip fails.
std::string gunzipped_file(const std::string& path);
