#include "font_sheet.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
constexpr long view_cell_width = 9 + 1;
constexpr long panel_gap = 12;
constexpr long label_top = margin;
constexpr long header_top = label_top + text_height + label_gap;
constexpr long grid_top = header_top + text_height + header_gap;
constexpr long grid_width_of(long cell)
{
    return grid_cells * cell + 1;
}
constexpr long max_drawing_width =
    2 * margin + max_sheet_panels * (row_header_width + grid_width_of(view_cell_width) + panel_gap);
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

bool is_view(const sheet_table& table)
{
    return table.replaced != nullptr;
}

long cell_width_of(const sheet_table& table)
{
    return is_view(table) ? view_cell_width : cell_width;
}

long panel_width_of(const sheet_table& table)
{
    return row_header_width + grid_width_of(cell_width_of(table));
}

long panel_left(const sheet_table* tables, int index)
{
    long left = margin;
    for (int t = 0; t < index; ++t) {
        left += panel_width_of(tables[t]) + panel_gap;
    }
    return left;
}

// The VGA repeats a 9-dot cell's 8th column into its 9th for the line graphics, C0h..DFh.
bool line_graphics(int code)
{
    return code >= 0xC0 && code <= 0xDF;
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

void label_of(const sheet_table& table, char* label)
{
    static_cast<void>(
        std::snprintf(label, label_chars, "%dx%d at 0x%04lX", is_view(table) ? 9 : 8, table.height, table.offset));
}

void draw_panel_row(const sheet_table& table, long left, long y)
{
    long grid_left = left + row_header_width;
    long cell = cell_width_of(table);
    long grid_width = grid_width_of(cell);
    if (y >= label_top && y < label_top + text_height) {
        char label[label_chars];
        label_of(table, label);
        draw_text_row(label, left, y - label_top);
    }
    if (y >= header_top && y < header_top + text_height) {
        for (long c = 0; c < grid_cells; ++c) {
            char digit[2] = {hex_digits[c], '\0'};
            draw_text_row(digit, grid_left + 1 + c * cell + (cell - 1 - text_width) / 2, y - header_top);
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
        long x = grid_left + c * cell;
        auto code = static_cast<int>(cell_row * grid_cells + c);
        unsigned bits = table.glyphs[code * h + line];
        unsigned char paper = is_view(table) && table.replaced[code] ? picture_replaced : picture_paper;
        if (is_view(table)) {
            bits = bits << 1U | (line_graphics(code) ? bits & 1U : 0U);
        }
        long columns = cell - 1;
        drawing_row[x] = picture_rule;
        for (long column = 0; column < columns; ++column) {
            drawing_row[x + 1 + column] = ((bits >> (columns - 1 - column)) & 1U) != 0 ? picture_ink : paper;
        }
    }
    drawing_row[grid_left + grid_width - 1] = picture_rule;
}

long drawing_width(const sheet_table* tables, int count)
{
    return panel_left(tables, count) - (count > 0 ? panel_gap : 0) + margin;
}

long drawing_height(const sheet_table* tables, int count)
{
    long tallest = 0;
    for (int t = 0; t < count; ++t) {
        tallest = std::max(tallest, grid_height(tables[t].height));
    }
    return grid_top + tallest + margin;
}

// libpng's failures end the picture with the writer's or the reader's failure and print
// nothing: the program says what failed, on standard output.
[[noreturn]] void png_failed(png_structp png, png_const_charp /*what*/)
{
    png_longjmp(png, 1);
}

void png_warned(png_structp /*png*/, png_const_charp /*what*/) {}

// The reader's picture: each pixel's grey, on white through its alpha.
constexpr long max_picture_width = max_drawing_width * picture_scale;
constexpr long max_picture_height = (grid_top + grid_cells * (max_glyph_height + 1) + 1 + margin) * picture_scale;
unsigned char grey[max_picture_height][max_picture_width];
png_byte rgba_row[max_picture_width * 4];

struct memory_source {
    const unsigned char* bytes;
    long size;
    long at;
};

void read_from_memory(png_structp png, png_bytep to, png_size_t count)
{
    auto* source = static_cast<memory_source*>(png_get_io_ptr(png));
    if (count > static_cast<png_size_t>(source->size - source->at)) {
        png_error(png, "cut short");
    }
    std::memcpy(to, source->bytes + source->at, count);
    source->at += static_cast<long>(count);
}

bool is_ink(long x, long y, long scale)
{
    unsigned total = 0;
    for (long dy = 0; dy < scale; ++dy) {
        for (long dx = 0; dx < scale; ++dx) {
            total += grey[y + dy][x + dx];
        }
    }
    return total < static_cast<unsigned>(picture_threshold) * static_cast<unsigned>(scale * scale);
}

// The length, in the drawing's pixels, of the rule from (x, y) of the drawing on across or down;
// 0 where it is none or no whole number of them.
long rule_length(long x, long y, bool down, long picture_width, long picture_height)
{
    x *= picture_scale;
    y *= picture_scale;
    long run = 0;
    for (;;) {
        long at_x = down ? x : x + run;
        long at_y = down ? y + run : y;
        if (at_x >= picture_width || at_y >= picture_height || grey[at_y][at_x] <= picture_threshold ||
            grey[at_y][at_x] >= picture_paper - 20) {
            break;
        }
        ++run;
    }
    return run % picture_scale == 0 ? run / picture_scale : 0;
}

// The cells of the grid that begins at grid_left: a table's, a 9-dot view's (a column wider),
// from the length of its top rule; 0 where no grid begins there.
long panel_cell_width(long grid_left, long picture_width, long picture_height)
{
    long drawn = rule_length(grid_left, grid_top, false, picture_width, picture_height) - 1;
    long cell = drawn > 0 && drawn % grid_cells == 0 ? drawn / grid_cells : 0;
    return cell == cell_width || cell == view_cell_width ? cell : 0;
}

// The height of the glyphs of the grid that begins at grid_left: from the length of the rule
// left of its first column.
int panel_height(long grid_left, long picture_width, long picture_height)
{
    long drawn = rule_length(grid_left, grid_top, true, picture_width, picture_height) - 1;
    int height = drawn > 0 && drawn % grid_cells == 0 ? static_cast<int>(drawn / grid_cells) - 1 : 0;
    return height >= 1 && height <= max_glyph_height ? height : 0;
}

void read_cells(long left, long top, long scale, int height, font_glyphs& out)
{
    for (int code = 0; code < 256; ++code) {
        long x0 = left + (code % grid_cells) * (scale == 1 ? 8 : cell_width * scale);
        long y0 = top + (code / grid_cells) * (scale == 1 ? height : (height + 1) * scale);
        for (int row = 0; row < height; ++row) {
            unsigned bits = 0;
            for (long column = 0; column < 8; ++column) {
                bits |= is_ink(x0 + column * scale, y0 + row * scale, scale) ? 0x80U >> column : 0U;
            }
            out.bytes[code * height + row] = static_cast<unsigned char>(bits);
        }
    }
}

// Stands for the codes of a 9-dot view read in a picture, which the reader does not take.
constexpr bool no_codes[font_glyph_count] = {};
sheet_table panels[max_sheet_panels];

// The grids side by side, from the left: tables and 9-dot views by the width of their cells.
int read_panels(long width, long height)
{
    int count = 0;
    for (long left = margin; count < max_sheet_panels; left += panel_width_of(panels[count - 1]) + panel_gap) {
        long grid_left = left + row_header_width;
        long cell = panel_cell_width(grid_left, width, height);
        if (cell == 0) {
            break;
        }
        panels[count++] = {nullptr, panel_height(grid_left, width, height), 0,
                           cell == view_cell_width ? no_codes : nullptr};
    }
    return count;
}

// What the picture's size and grids say it is: a sheet of tables (and 9-dot views), a bare
// grid, or neither.
font_status sheet_layout(long width, long height, const font_request& request, font_glyphs& out)
{
    constexpr long bare_width = 8 * grid_cells;
    if (width == bare_width && height % grid_cells == 0 && height / grid_cells >= 1 &&
        height / grid_cells <= max_glyph_height) {
        out.height = static_cast<int>(height / grid_cells);
        read_cells(0, 0, 1, out.height, out);
        return font_status::ok;
    }
    int count = read_panels(width, height);
    int tables = 0;
    std::size_t used = 0;
    out.problem.sizes[0] = '\0';
    bool drawn = count > 0 && drawing_width(panels, count) * picture_scale == width &&
                 drawing_height(panels, count) * picture_scale == height;
    for (int p = 0; p < count; ++p) {
        drawn = drawn && panels[p].height != 0;
        if (is_view(panels[p])) {
            continue;
        }
        int n = std::snprintf(out.problem.sizes + used, sizeof out.problem.sizes - used, "%s%d",
                              tables == 0 ? "" : ", ", panels[p].height);
        used = std::min(used + static_cast<std::size_t>(n > 0 ? n : 0), sizeof out.problem.sizes - 1);
        ++tables;
    }
    if (!drawn || tables == 0) {
        out.problem.found = static_cast<std::uint64_t>(width);
        out.problem.beside = static_cast<std::uint64_t>(height);
        return font_status::not_a_sheet;
    }
    int chosen = -1;
    for (int p = 0; p < count; ++p) {
        bool wanted = request.size == 0 ? tables == 1 : panels[p].height == request.size;
        chosen = !is_view(panels[p]) && wanted && chosen < 0 ? p : chosen;
    }
    if (chosen < 0) {
        out.problem.found = static_cast<std::uint64_t>(request.size);
        return request.size == 0 ? font_status::choose_size : font_status::no_such_size;
    }
    out.height = panels[chosen].height;
    long left = (panel_left(panels, chosen) + row_header_width + 1) * picture_scale;
    read_cells(left, (grid_top + 1) * picture_scale, picture_scale, out.height, out);
    return font_status::ok;
}

}  // namespace

picture_size sheet_size(const sheet_table* tables, int count)
{
    return {drawing_width(tables, count) * picture_scale, drawing_height(tables, count) * picture_scale};
}

picture_point sheet_glyph_origin(const sheet_table* tables, int table, int code)
{
    long x = panel_left(tables, table) + row_header_width + (code % grid_cells) * cell_width_of(tables[table]) + 1;
    long y = grid_top + 1 + (code / grid_cells) * (tables[table].height + 1);
    return {x * picture_scale, y * picture_scale};
}

bool write_font_sheet(std::FILE* out, const sheet_table* tables, int count)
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
    long width = drawing_width(tables, count);
    long height = drawing_height(tables, count);
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width * picture_scale),
                 static_cast<png_uint_32>(height * picture_scale), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (long y = 0; y < height; ++y) {
        std::fill(drawing_row, drawing_row + width, picture_paper);
        for (int t = 0; t < count; ++t) {
            draw_panel_row(tables[t], panel_left(tables, t), y);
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

bool is_png_file(const unsigned char* contents, long bytes)
{
    return bytes >= 8 && std::memcmp(contents, "\x89PNG\r\n\x1A\n", 8) == 0;
}

font_status read_font_sheet(const unsigned char* contents, long bytes, const font_request& request, font_glyphs& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        out.problem.system_error = ENOMEM;
        return font_status::read_failed;
    }
    memory_source source = {contents, bytes, 0};
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return font_status::bad_png;
    }
    png_set_read_fn(png, &source, read_from_memory);
    png_read_info(png, info);
    long width = static_cast<long>(png_get_image_width(png, info));
    long height = static_cast<long>(png_get_image_height(png, info));
    if (width > max_picture_width || height > max_picture_height) {
        png_destroy_read_struct(&png, &info, nullptr);
        out.problem.found = static_cast<std::uint64_t>(width);
        out.problem.beside = static_cast<std::uint64_t>(height);
        return font_status::not_a_sheet;
    }
    // Every kind of PNG as 8-bit RGBA: palettes, grey, 16-bit channels, transparency.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (long y = 0; y < height; ++y) {
            if (pass > 0) {
                // An interlaced picture's later passes build on the rows already read.
                for (long x = 0; x < width; ++x) {
                    rgba_row[x * 4] = rgba_row[x * 4 + 1] = rgba_row[x * 4 + 2] = grey[y][x];
                    rgba_row[x * 4 + 3] = 0xFF;
                }
            }
            png_read_row(png, rgba_row, nullptr);
            for (long x = 0; x < width; ++x) {
                const png_byte* p = rgba_row + x * 4;
                unsigned luma = (299U * p[0] + 587U * p[1] + 114U * p[2]) / 1000U;
                grey[y][x] = static_cast<unsigned char>((luma * p[3] + 255U * (255U - p[3])) / 255U);
            }
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    font_status status = sheet_layout(width, height, request, out);
    if (status != font_status::ok) {
        out.height = 0;
        return status;
    }
    out.format = font_format::png;
    out.glyph_count = font_glyph_count;
    out.file_glyphs = font_glyph_count;
    out.strike_size = out.height;
    return font_status::ok;
}
