// The sample screen font: 256 glyphs of 8x16 pixels in code page 866 order, stored as a video
// BIOS carries them (16 bytes a glyph, top row first, bit 7 the leftmost pixel, no header).
#pragma once

inline constexpr int glyph_count = 256;
inline constexpr int glyph_rows = 16;
inline constexpr int glyph_columns = 8;
inline constexpr int font_bytes = glyph_count * glyph_rows;

// Lights one pixel of a glyph.
inline void light(unsigned char* glyph, int row, int column)
{
    glyph[row] = static_cast<unsigned char>(glyph[row] | 0x80u >> column);
}

// Draws the whole font: the glyphs drawn as art, the Cyrillic letters that share a Latin
// letter's picture, the box-drawing characters, the shades and blocks.
void draw_font(unsigned char (&font)[font_bytes]);
