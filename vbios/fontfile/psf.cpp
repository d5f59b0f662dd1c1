#include "psf.h"

#include "font_file.h"

namespace {

bool put_word(std::FILE* out, unsigned value)
{
    return std::fputc(static_cast<int>(value & 0xFFU), out) != EOF &&
           std::fputc(static_cast<int>(value >> 8), out) != EOF;
}

}  // namespace

bool write_psf1(std::FILE* out, const unsigned char* glyph_bytes, int height, const char32_t* characters)
{
    unsigned char header[psf1_header_bytes] = {psf1_magic[0], psf1_magic[1],
                                               static_cast<unsigned char>(characters ? psf1_mode_table : 0),
                                               static_cast<unsigned char>(height)};
    std::size_t glyph_table = static_cast<std::size_t>(font_glyph_count) * static_cast<std::size_t>(height);
    if (std::fwrite(header, 1, sizeof header, out) != sizeof header ||
        std::fwrite(glyph_bytes, 1, glyph_table, out) != glyph_table) {
        return false;
    }
    for (int code = 0; characters != nullptr && code < font_glyph_count; ++code) {
        // A PSF1 table holds 16-bit values; every PC code page's characters fit.
        if ((characters[code] != 0 && characters[code] <= 0xFFFD && !put_word(out, characters[code])) ||
            !put_word(out, psf1_entry_end)) {
            return false;
        }
    }
    return true;
}
