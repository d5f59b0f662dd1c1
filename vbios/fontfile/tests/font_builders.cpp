#include "font_builders.h"

#include <stdexcept>
#include <zlib.h>

#include "run_program.h"

namespace {

std::string le32(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::string psf2_around(const psf2_fields& f, const std::string& glyphs, int filler_seed)
{
    std::string font = std::string("\x72\xB5\x4A\x86", 4) + le32(0) + le32(f.header_bytes) + le32(f.flags) +
                       le32(f.count) + le32(f.glyph_bytes) + le32(f.height) + le32(f.width);
    std::string filler = glyph_table(4, 16, filler_seed);
    // A header said to be longer than this is cut short here.
    while (font.size() < f.header_bytes && font.size() < 4096) {
        font += filler[font.size() % filler.size()];
    }
    font += glyphs;
    if ((f.flags & 1) != 0) {
        std::uint32_t present = f.glyphs_present < f.count ? f.glyphs_present : f.count;
        for (std::uint32_t c = 0; c < present; ++c) {
            std::uint32_t code = 0x400 + c;  // two UTF-8 bytes
            font += static_cast<char>(0xC0 | (code >> 6));
            font += static_cast<char>(0x80 | (code & 0x3F));
            font += '\xFF';
        }
    }
    return font;
}

}  // namespace

std::string glyph_table(int count, int height, int seed)
{
    std::string table;
    for (int c = 0; c < count; ++c) {
        for (int row = 0; row < height; ++row) {
            table += static_cast<char>((c * 131 + row * 29 + seed * 71 + c * row + (c >> 8) * 97) & 0xFF);
        }
    }
    return table;
}

std::string psf1_of(int mode, int height, const std::string& glyphs)
{
    int count = (mode & psf1_mode_512) != 0 ? 512 : 256;
    std::string font = std::string("\x36\x04", 2) + static_cast<char>(mode) + static_cast<char>(height) + glyphs;
    if ((mode & psf1_mode_table) != 0) {
        for (int c = 0; c < count; ++c) {
            font += std::string{static_cast<char>(c & 0xFF), static_cast<char>(0x04 + (c >> 8)), '\xFF', '\xFF'};
        }
    }
    return font;
}

std::string psf1(int mode, int height, int seed)
{
    int count = (mode & psf1_mode_512) != 0 ? 512 : 256;
    return psf1_of(mode, height, glyph_table(count, height, seed));
}

psf2_fields psf2_with(std::uint32_t psf2_fields::*field, std::uint32_t value)
{
    psf2_fields f;
    f.*field = value;
    return f;
}

std::string psf2(const psf2_fields& f, int seed)
{
    std::uint32_t present = f.glyphs_present < f.count ? f.glyphs_present : f.count;
    return psf2_around(f, glyph_table(static_cast<int>(present), static_cast<int>(f.glyph_bytes), seed), seed + 1);
}

std::string psf2_of(const psf2_fields& f, const std::string& glyphs)
{
    return psf2_around(f, glyphs, 3);
}

std::string gzipped(const std::string& bytes)
{
    uLongf room = compressBound(static_cast<uLong>(bytes.size())) + 32;
    std::string out(room, '\0');
    z_stream z{};
    // 15 + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(room);
    int finished = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    if (deflateEnd(&z) != Z_OK || finished != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

std::string gunzipped_file(const std::string& path)
{
    program_run gunzip = run_program({"/bin/sh", "-c", "exec gzip -dc -- \"$1\"", "sh", path});
    return gunzip.exit_status == 0 ? gunzip.out : "";
}
