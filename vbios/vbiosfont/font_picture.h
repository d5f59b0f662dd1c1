// The tables of an image drawn as a picture (PNG, 8-bit grey): each table a grid of 16 x 16
// glyphs, code 00h top left, code 10h the next row, under its label ("8x16 at 0x73C0") and
// with the codes' hex digits along the top and the left side. Tables stand side by side.
#pragma once

#include <cstdio>

#include "font_tables.h"

// Every pixel of the drawing becomes a square of this many pixels of the picture.
constexpr long picture_scale = 2;
// Grey levels: the ink of glyphs and texts, the paper in and around the cells, the lines
// between cells.
constexpr unsigned char picture_ink = 0;
constexpr unsigned char picture_paper = 255;
constexpr unsigned char picture_rule = 200;

struct picture_size {
    long width;
    long height;
};

// Where a glyph's top left pixel lies in the picture of the tables.
struct picture_point {
    long x;
    long y;
};

picture_size font_picture_size(const font_table* tables, int count);
picture_point glyph_origin(const font_table* tables, int table, int code);

// Draws the tables of the image as a PNG into the open stream; false when libpng failed,
// a failed write among it.
bool write_font_picture(std::FILE* out, const unsigned char* image, const font_table* tables, int count);
