// The tables of an image drawn as a font sheet (font_sheet.h): each table a grid of 16 x 16
// glyphs under its label ("8x16 at 0x73C0"), tables side by side; beside a table whose height
// has a 9-dot list of entries, the table as the BIOS loads it in a text mode with 9-dot
// characters, the list's alternates over their codes ("9x16 at 0x7E23", the list's offset).
#pragma once

#include <cstdio>

#include "font_sheet.h"
#include "font_tables.h"

picture_size font_picture_size(const font_search& found);
// Where a glyph's top left pixel lies: of a table, or of the 9-dot view of a list ({-1, -1}
// for a list without one).
picture_point glyph_origin(const font_search& found, int table, int code);
picture_point nine_dot_origin(const font_search& found, int list, int code);

// Draws the tables of the image as a PNG into the open stream; false when libpng failed,
// a failed write among it.
bool write_font_picture(std::FILE* out, const unsigned char* image, const font_search& found);
