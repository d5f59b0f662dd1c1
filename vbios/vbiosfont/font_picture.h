// The tables of an image drawn as a font sheet (font_sheet.h): each table a grid of 16 x 16
// glyphs under its label ("8x16 at 0x73C0"), tables side by side.
#pragma once

#include <cstdio>

#include "font_sheet.h"
#include "font_tables.h"

picture_size font_picture_size(const font_table* tables, int count);
picture_point glyph_origin(const font_table* tables, int table, int code);

// Draws the tables of the image as a PNG into the open stream; false when libpng failed,
// a failed write among it.
bool write_font_picture(std::FILE* out, const unsigned char* image, const font_table* tables, int count);
