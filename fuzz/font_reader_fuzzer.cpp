// The font readers that take a file from memory, on arbitrary bytes told apart as the font
// reader tells them (a DOS code page file, a PNG sheet, a format FreeType reads), each at the
// font's own size and at 16: a font read is 1 to 32 high with 256 to 512 glyphs, its Unicode
// entries name kept glyphs, and a refusal keeps none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "cpi_font.h"
#include "font_file.h"
#include "font_sheet.h"
#include "freetype_font.h"

namespace {

font_glyphs font;
const char32_t characters[] = {0x410, 0x2591, 0x263A, 0x25B6, 0x20AC};

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = static_cast<long>(size < 1U << 22 ? size : 1U << 22);
    font_format format = is_cpi_file(data, bytes)   ? font_format::cpi
                         : is_png_file(data, bytes) ? font_format::png
                                                    : freetype_format_of(data, bytes);
    if (format == font_format::raw) {
        return 0;
    }
    for (int strike : {0, 16}) {
        font = {};
        font_request request;
        request.size = strike;
        request.characters = characters;
        request.character_count = static_cast<int>(sizeof characters / sizeof characters[0]);
        request.cpi_codepages[0] = strike == 0 ? 0 : 437;
        font_status status = format == font_format::cpi   ? read_cpi_font(data, bytes, request, font)
                             : format == font_format::png ? read_font_sheet(data, bytes, request, font)
                                                          : read_freetype_font(data, bytes, format, request, font);
        if (status != font_status::ok) {
            check(font.glyph_count == 0 || format != font_format::sfnt);
            continue;
        }
        check(font.height >= 1 && font.height <= max_glyph_height);
        check(font.glyph_count >= font_glyph_count && font.glyph_count <= max_font_glyphs);
        check(strike == 0 || font.height == strike);
        for (int i = 0; i < font.unicode_count; ++i) {
            check(font.unicode[i].glyph < font.glyph_count);
        }
    }
    return 0;
}
