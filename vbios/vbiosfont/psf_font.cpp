#include "psf_font.h"

#include <cstdint>
#include <iconv.h>

namespace {

constexpr int glyphs = 256;

// The pictures the PC's BIOS and DOS show for the control codes: the one part of a DOS code
// page that iconv maps to control characters instead.
constexpr char32_t pc_symbols[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t house_symbol = 0x2302;  // 7Fh

bool put_word(std::FILE* out, unsigned value)
{
    return std::fputc(static_cast<int>(value & 0xFFU), out) != EOF &&
           std::fputc(static_cast<int>(value >> 8), out) != EOF;
}

}  // namespace

bool code_page_437_characters(char32_t* characters)
{
    iconv_t to_unicode = iconv_open("UTF-32LE", "IBM437");
    if (reinterpret_cast<std::intptr_t>(to_unicode) == -1) {  // iconv_open's (iconv_t) -1
        return false;
    }
    bool complete = true;
    for (int code = 0; code < glyphs; ++code) {
        char in = static_cast<char>(code);
        unsigned char out[4] = {};
        char* in_at = &in;
        auto* out_at = reinterpret_cast<char*>(out);
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        if (iconv(to_unicode, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || out_left != 0) {
            complete = false;
            characters[code] = 0;
            continue;
        }
        unsigned value = 0;
        for (int byte = 3; byte >= 0; --byte) {
            value = value << 8 | out[byte];
        }
        characters[code] = static_cast<char32_t>(value);
    }
    static_cast<void>(iconv_close(to_unicode));  // a conversion descriptor only
    for (int code = 0; code < 32; ++code) {
        characters[code] = pc_symbols[code];
    }
    characters[0x7F] = house_symbol;
    return complete;
}

bool write_psf1(std::FILE* out, const unsigned char* glyph_bytes, int height, const char32_t* characters)
{
    unsigned char header[psf1_header_bytes] = {psf1_magic[0], psf1_magic[1],
                                               static_cast<unsigned char>(characters ? psf1_has_unicode_table : 0),
                                               static_cast<unsigned char>(height)};
    std::size_t glyph_table = static_cast<std::size_t>(glyphs) * static_cast<std::size_t>(height);
    if (std::fwrite(header, 1, sizeof header, out) != sizeof header ||
        std::fwrite(glyph_bytes, 1, glyph_table, out) != glyph_table) {
        return false;
    }
    for (int code = 0; characters != nullptr && code < glyphs; ++code) {
        // A PSF1 table holds 16-bit values; every PC code page's characters fit.
        if ((characters[code] != 0 && characters[code] <= 0xFFFD && !put_word(out, characters[code])) ||
            !put_word(out, psf1_separator)) {
            return false;
        }
    }
    return true;
}
