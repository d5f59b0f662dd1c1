// Reads QEMU's text-mode screendump and compares the character grid that `mkfontrom --show`
// draws with the glyphs of a font, pixel by pixel.
#pragma once

#include <string>

struct screen_image {
    bool ok = false;  // a binary PPM with 8-bit samples
    long width = 0;
    long height = 0;
    std::string rgb;  // width x height pixels, three bytes each, row by row
};

screen_image read_ppm(const std::string& bytes);

// Where the ROM draws code c: row r + c / 32, column 8 + c % 32, in cells 9 pixels wide and
// glyph_height pixels high, where r is 8, or 4 on a screen of fewer than 16 rows.
constexpr long grid_first_row = 8;
constexpr long short_grid_first_row = 4;
constexpr long grid_first_column = 8;
constexpr long cell_width = 9;

struct grid_check {
    long wrong_pixels = 0;
    std::string first_wrong;  // "code XXh, pixel (x, y)" of the first wrong pixel
};

// Compares every pixel of the 256 cells with the glyphs (256 x glyph_height bytes, bit 7 the
// leftmost pixel). A pixel is lit when it differs from black. The 9th column is blank, but for
// the line-drawing codes B0h..DFh, where QEMU's VGA repeats the 8th.
grid_check check_grid(const screen_image& screen, const std::string& glyphs, long glyph_height);

constexpr long text_columns = 80;

struct text_check {
    grid_check cells;
    long cells_checked = 0;
};

// Compares every cell of the text screen that holds a character other than 00h and 20h in
// attribute 07h (text memory: code and attribute bytes, 80 to a row) with its glyph, as
// check_grid does. The blank cells are left out, so the cursor is never compared.
text_check check_text(const screen_image& screen, const std::string& text_memory, const std::string& glyphs,
                      long glyph_height);
