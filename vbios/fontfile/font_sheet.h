// Font sheets: PNG pictures (8-bit grey) of font tables, each a grid of 16 x 16 glyphs, code
// 00h top left, code 10h the next row, under its label ("8x16 at 0x73C0") and with the codes'
// hex digits along the top and the left side; tables stand side by side. Beside a table may
// stand a 9-dot view of it ("9x16 at 0x7E23"): the glyphs as a text mode with 9-dot characters
// shows them, in cells a column wider, which tells the reader that it is no table to take back.
// The writer draws them (vbiosfont show, get --png), the reader takes a table back out of such
// a picture after a paint program has been at it, so both directions share one geometry here.
// The reader is part of the font file reader: read_font_file calls it on a PNG file.
#pragma once

#include <cstdio>

#include "font_file.h"

// Every pixel of the drawing becomes a square of this many pixels of the picture.
constexpr long picture_scale = 2;
// Grey levels: the ink of glyphs and texts, the paper in and around the cells, the lines
// between cells. The reader takes a cell's pixel as ink when its grey (on white, through its
// alpha) is below picture_threshold.
constexpr unsigned char picture_ink = 0;
constexpr unsigned char picture_paper = 255;
constexpr unsigned char picture_rule = 200;
constexpr unsigned char picture_threshold = 128;
// The paper of a 9-dot view's cells whose glyphs its list replaced.
constexpr unsigned char picture_replaced = 220;
// Tables and 9-dot views, side by side.
constexpr int max_sheet_panels = 12;

// One table of a sheet: its 256 glyphs of height bytes, and the offset its label names. A
// 9-dot view has replaced set (256 flags, the codes its list replaced, their cells marked):
// its glyphs are drawn 9 dots wide, the 9th column repeating the 8th for codes C0h..DFh as the
// VGA draws its line graphics and blank for the others, and its label names the list.
struct sheet_table {
    const unsigned char* glyphs;
    int height;
    long offset;
    const bool* replaced = nullptr;
};

struct picture_size {
    long width;
    long height;
};

// Where a glyph's top left pixel lies in the picture of the tables.
struct picture_point {
    long x;
    long y;
};

picture_size sheet_size(const sheet_table* tables, int count);
picture_point sheet_glyph_origin(const sheet_table* tables, int table, int code);

// Draws the tables as a PNG into the open stream; false when libpng failed, a failed write
// among it.
bool write_font_sheet(std::FILE* out, const sheet_table* tables, int count);

// True when the contents begin as a PNG file does.
bool is_png_file(const unsigned char* contents, long bytes);

// Reads a table out of a PNG picture into out: a sheet as write_font_sheet draws it (the table
// the request's size names, or its only one; 9-dot views are no tables), or a bare grid of 16 x 16 cells of 8 x H
// pixels (128 x 16H). No Unicode table: the glyphs are in the order they were drawn in.
font_status read_font_sheet(const unsigned char* contents, long bytes, const font_request& request, font_glyphs& out);
