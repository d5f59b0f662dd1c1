#include "screen_check.h"

#include <cstdio>

namespace {

// The next number of a PPM header at position at, after blanks and comments; -1 when none.
long header_number(const std::string& bytes, std::size_t& at)
{
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '#')) {
        if (bytes[at] == '#') {
            at = bytes.find('\n', at);
            at = at == std::string::npos ? bytes.size() : at;
        } else {
            ++at;
        }
    }
    long value = -1;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && value < 100000) {
        value = (value < 0 ? 0 : value * 10) + (bytes[at] - '0');
        ++at;
    }
    return value;
}

bool lit(const screen_image& screen, long x, long y)
{
    auto at = static_cast<std::size_t>((y * screen.width + x) * 3);
    return screen.rgb[at] != 0 || screen.rgb[at + 1] != 0 || screen.rgb[at + 2] != 0;
}

// Compares the cell whose top left pixel is (left, top) with the glyph of the code.
void check_cell(const screen_image& screen, const std::string& glyphs, long glyph_height, long code, long left,
                long top, grid_check& check)
{
    bool line_drawing = code >= 0xB0 && code <= 0xDF;
    for (long y = 0; y < glyph_height; ++y) {
        unsigned row = static_cast<unsigned char>(glyphs[static_cast<std::size_t>(code * glyph_height + y)]);
        for (long x = 0; x < cell_width; ++x) {
            bool expected = x < 8 ? ((row >> (7 - x)) & 1U) != 0 : line_drawing && (row & 1U) != 0;
            if (lit(screen, left + x, top + y) != expected) {
                if (check.wrong_pixels == 0) {
                    char where[80];
                    static_cast<void>(std::snprintf(where, sizeof where, "code %02lXh at (%ld, %ld), pixel (%ld, %ld)",
                                                    code, left, top, x, y));
                    check.first_wrong = where;
                }
                ++check.wrong_pixels;
            }
        }
    }
}

}  // namespace

screen_image read_ppm(const std::string& bytes)
{
    screen_image image;
    if (bytes.rfind("P6", 0) != 0) {
        return image;
    }
    std::size_t at = 2;
    long width = header_number(bytes, at);
    long height = header_number(bytes, at);
    long depth = header_number(bytes, at);
    if (width <= 0 || height <= 0 || depth != 255 || at >= bytes.size()) {
        return image;
    }
    ++at;  // the one blank after the header
    auto size = static_cast<std::size_t>(width * height * 3);
    if (bytes.size() - at != size) {
        return image;
    }
    image = {true, width, height, bytes.substr(at)};
    return image;
}

grid_check check_grid(const screen_image& screen, const std::string& glyphs, long glyph_height)
{
    grid_check check;
    long rows = glyph_height > 0 ? screen.height / glyph_height : 0;
    long first_row = rows >= 16 ? grid_first_row : short_grid_first_row;
    long columns_needed = (grid_first_column + 32) * cell_width;
    if (!screen.ok || rows < first_row + 8 || screen.width < columns_needed ||
        glyphs.size() != static_cast<std::size_t>(256 * glyph_height)) {
        check.wrong_pixels = -1;
        check.first_wrong = "no grid on this screen";
        return check;
    }
    for (long code = 0; code < 256; ++code) {
        long left = (grid_first_column + code % 32) * cell_width;
        long top = (first_row + code / 32) * glyph_height;
        check_cell(screen, glyphs, glyph_height, code, left, top, check);
    }
    return check;
}

text_check check_text(const screen_image& screen, const std::string& text_memory, const std::string& glyphs,
                      long glyph_height)
{
    text_check check;
    long rows = glyph_height > 0 ? screen.height / glyph_height : 0;
    if (!screen.ok || screen.width != text_columns * cell_width || rows == 0 ||
        text_memory.size() < static_cast<std::size_t>(rows * text_columns * 2) ||
        glyphs.size() != static_cast<std::size_t>(256 * glyph_height)) {
        check.cells.wrong_pixels = -1;
        check.cells.first_wrong = "no text screen of these glyphs";
        return check;
    }
    for (long cell = 0; cell < rows * text_columns; ++cell) {
        auto code = static_cast<unsigned char>(text_memory[static_cast<std::size_t>(cell * 2)]);
        auto attribute = static_cast<unsigned char>(text_memory[static_cast<std::size_t>(cell * 2 + 1)]);
        if (code == 0x00 || code == 0x20 || attribute != 0x07) {
            continue;  // blank, or in colours a lit pixel cannot tell
        }
        check_cell(screen, glyphs, glyph_height, code, cell % text_columns * cell_width,
                   cell / text_columns * glyph_height, check.cells);
        ++check.cells_checked;
    }
    return check;
}
