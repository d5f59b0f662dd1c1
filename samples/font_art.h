// The sample screen font: 256 glyphs of 8x16 pixels in code page 866 order, stored as a video
// BIOS carries them (16 bytes a glyph, top row first, bit 7 the leftmost pixel, no header).
#pragma once

inline constexpr int glyph_count = 256;
inline constexpr int glyph_rows = 16;
inline constexpr int font_bytes = glyph_count * glyph_rows;

enum make_font_status : int {
    make_font_ok = 0,
    make_font_usage = 1,
    make_font_write_error = 2,  // the output file could not be created or written in full
};

void draw_font(unsigned char (&font)[font_bytes]);

// make_font <outfile>: draws the font and writes it to outfile.
make_font_status run_make_font(int argc, char** argv);
