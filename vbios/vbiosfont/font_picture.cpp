#include "font_picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <png.h>

namespace {

// The drawing, in its own pixels (each becomes picture_scale x picture_scale).
constexpr long margin = 6;
constexpr long text_width = 5;  // the label font's glyphs: 5 x 7, one pixel apart
constexpr long text_height = 7;
constexpr long text_advance = text_width + 1;
constexpr long label_gap = 5;
constexpr long header_gap = 3;
constexpr long row_header_width = text_width + 3;
constexpr long grid_cells = 16;
constexpr long cell_width = 8 + 1;  // the glyph and the rule left of it
constexpr long grid_width = grid_cells * cell_width + 1;
constexpr long panel_width = row_header_width + grid_width;
constexpr long panel_gap = 12;
constexpr long label_top = margin;
constexpr long header_top = label_top + text_height + label_gap;
constexpr long grid_top = header_top + text_height + header_gap;
constexpr long max_drawing_width = 2 * margin + max_font_tables * (panel_width + panel_gap);
constexpr long label_chars = 24;

// The label font: what the labels and headers need ("8x16 at 0x73C0", the hex digits), one
// string of 5 columns for each of 7 rows.
struct text_glyph {
    char c;
    const char* rows[text_height];
};
// clang-format off
constexpr text_glyph text_font[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"###  ", "#  # ", "#   #", "#   #", "#   #", "#  # ", "###  "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'a', {"     ", "     ", " ### ", "    #", " ####", "#   #", " ####"}},
    {'t', {" #   ", " #   ", "###  ", " #   ", " #   ", " #  #", "  ## "}},
    {'x', {"     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"}},
};
// clang-format on

constexpr char hex_digits[] = "0123456789ABCDEF";

unsigned char drawing_row[max_drawing_width];
png_byte picture_row[max_drawing_width * picture_scale];

long grid_height(int height)
{
    return grid_cells * (height + 1) + 1;
}

long panel_left(int table)
{
    return margin + table * (panel_width + panel_gap);
}

// Draws row `row` (0..6) of the text's characters from column left on.
void draw_text_row(const char* text, long left, long row)
{
    for (long i = 0; text[i] != '\0'; ++i) {
        for (const text_glyph& g : text_font) {
            if (g.c != text[i]) {
                continue;
            }
            for (long column = 0; column < text_width; ++column) {
                if (g.rows[row][column] == '#') {
                    drawing_row[left + i * text_advance + column] = picture_ink;
                }
            }
        }
    }
}

void label_of(const font_table& table, char* label)
{
    static_cast<void>(std::snprintf(label, label_chars, "8x%d at 0x%04lX", table.height, table.offset));
}

void draw_panel_row(const unsigned char* image, const font_table& table, int index, long y)
{
    long left = panel_left(index);
    long grid_left = left + row_header_width;
    if (y >= label_top && y < label_top + text_height) {
        char label[label_chars];
        label_of(table, label);
        draw_text_row(label, left, y - label_top);
    }
    if (y >= header_top && y < header_top + text_height) {
        for (long c = 0; c < grid_cells; ++c) {
            char digit[2] = {hex_digits[c], '\0'};
            draw_text_row(digit, grid_left + 1 + c * cell_width + 1, y - header_top);
        }
    }
    long h = table.height;
    if (y < grid_top || y >= grid_top + grid_height(table.height)) {
        return;
    }
    long in_grid = y - grid_top;
    long cell_row = in_grid / (h + 1);
    long line = in_grid % (h + 1) - 1;
    // The row's hex digit beside the middle of its cells.
    long digit_top = grid_top + 1 + cell_row * (h + 1) + std::max(0L, (h - text_height) / 2);
    if (cell_row < grid_cells && y >= digit_top && y < digit_top + text_height) {
        char digit[2] = {hex_digits[cell_row], '\0'};
        draw_text_row(digit, left, y - digit_top);
    }
    if (line < 0) {
        std::fill(drawing_row + grid_left, drawing_row + grid_left + grid_width, picture_rule);
        return;
    }
    for (long c = 0; c < grid_cells; ++c) {
        long x = grid_left + c * cell_width;
        drawing_row[x] = picture_rule;
        unsigned bits = image[table.offset + (cell_row * grid_cells + c) * h + line];
        for (long column = 0; column < 8; ++column) {
            drawing_row[x + 1 + column] = ((bits >> (7 - column)) & 1U) != 0 ? picture_ink : picture_paper;
        }
    }
    drawing_row[grid_left + grid_width - 1] = picture_rule;
}

long drawing_width(int count)
{
    return 2 * margin + count * panel_width + std::max(0, count - 1) * panel_gap;
}

long drawing_height(const font_table* tables, int count)
{
    long tallest = 0;
    for (int t = 0; t < count; ++t) {
        tallest = std::max(tallest, grid_height(tables[t].height));
    }
    return grid_top + tallest + margin;
}

// libpng's failures end the picture with write_font_picture's false and print nothing: the program says
// what failed, on standard output.
[[noreturn]] void png_failed(png_structp png, png_const_charp /*what*/)
{
    png_longjmp(png, 1);
}

void png_warned(png_structp /*png*/, png_const_charp /*what*/) {}

}  // namespace

picture_size font_picture_size(const font_table* tables, int count)
{
    return {drawing_width(count) * picture_scale, drawing_height(tables, count) * picture_scale};
}

picture_point glyph_origin(const font_table* tables, int table, int code)
{
    long x = panel_left(table) + row_header_width + (code % grid_cells) * cell_width + 1;
    long y = grid_top + 1 + (code / grid_cells) * (tables[table].height + 1);
    return {x * picture_scale, y * picture_scale};
}

bool write_font_picture(std::FILE* out, const unsigned char* image, const font_table* tables, int count)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    long width = drawing_width(count);
    long height = drawing_height(tables, count);
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width * picture_scale),
                 static_cast<png_uint_32>(height * picture_scale), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (long y = 0; y < height; ++y) {
        std::fill(drawing_row, drawing_row + width, picture_paper);
        for (int t = 0; t < count; ++t) {
            draw_panel_row(image, tables[t], t, y);
        }
        for (long x = 0; x < width * picture_scale; ++x) {
            picture_row[x] = drawing_row[x / picture_scale];
        }
        for (long copy = 0; copy < picture_scale; ++copy) {
            png_write_row(png, picture_row);
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
