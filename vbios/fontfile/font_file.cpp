#include "font_file.h"

#include "open_file.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

struct status_text {
    font_status status;
    const char* text;
};

// Every text a refusal can show, in one table.
constexpr status_text status_texts[] = {
    {font_status::ok, "the font was read"},
    {font_status::cannot_open, "cannot open the font file"},
    {font_status::not_regular_file, "the font file is not a regular file"},
    {font_status::read_failed, "cannot read the font file"},
    {font_status::corrupt_gzip, "the font file's gzip stream is corrupt or cut short"},
    {font_status::too_large, "the font file is larger than 16 MiB"},
    {font_status::bad_raw_size,
     "the font is neither PSF nor raw glyphs: a raw font is 256 glyphs of 1 to 32 bytes each, "
     "256 to 8192 bytes in steps of 256"},
    {font_status::truncated_header, "the font file ends inside its PSF header"},
    {font_status::bad_header_size, "the font's PSF2 header size is less than 32 bytes"},
    {font_status::not_8_wide, "the font's glyphs are not 8 pixels wide"},
    {font_status::bad_height, "the font's glyphs are not 1 to 32 pixels high"},
    {font_status::bad_glyph_size, "the font's PSF2 glyph size is not one byte a row"},
    {font_status::too_few_glyphs, "the font has fewer than 256 glyphs"},
    {font_status::truncated_glyphs, "the font file ends inside its glyph table"},
};

constexpr unsigned char psf1_magic[2] = {0x36, 0x04};
constexpr unsigned char psf2_magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr unsigned psf1_mode_512 = 0x01;  // 512 glyphs in place of 256
constexpr long psf1_header_bytes = 4;
constexpr long psf2_header_bytes = 32;  // the fields; the header's own size field may say more
constexpr long glyph_width_pixels = 8;
constexpr long max_raw_bytes = font_glyph_count * max_glyph_height;

// The file's contents as zlib gives them (inflated, or as they are), with a sticky failure:
// after the first one every read gives nothing.
struct font_source {
    gzFile file;
    long total;  // bytes of contents read so far
    font_status status;
};

// Reads up to count bytes (count <= 8192); fewer at the end of the contents or on a failure.
long take(font_source& source, unsigned char* to, long count)
{
    if (source.status != font_status::ok || count <= 0) {
        return 0;
    }
    int got = gzread(source.file, to, static_cast<unsigned>(count));
    int code = Z_OK;
    static_cast<void>(gzerror(source.file, &code));
    // A gzip stream that stops before its end leaves Z_BUF_ERROR with a short read.
    if (got < 0 || code != Z_OK) {
        source.status = code == Z_ERRNO || code == Z_MEM_ERROR ? font_status::read_failed : font_status::corrupt_gzip;
        return 0;
    }
    source.total += got;
    if (source.total > max_font_file_bytes) {
        source.status = font_status::too_large;
    }
    return got;
}

// Reads past up to count bytes; the number read past.
std::uint64_t skip(font_source& source, std::uint64_t count)
{
    unsigned char scrap[4096];
    std::uint64_t skipped = 0;
    while (skipped < count && source.status == font_status::ok) {
        std::uint64_t left = count - skipped;
        long piece = left < sizeof scrap ? static_cast<long>(left) : static_cast<long>(sizeof scrap);
        long got = take(source, scrap, piece);
        skipped += static_cast<std::uint64_t>(got);
        if (got < piece) {
            break;
        }
    }
    return skipped;
}

std::uint32_t little_endian_32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The glyph table after a PSF header: the first 256 glyphs into out, the rest and whatever
// follows (a Unicode table) read to the end of the contents.
font_status read_glyph_table(font_source& source, std::uint64_t glyph_count, long height, font_glyphs& out)
{
    long first_bytes = font_glyph_count * height;
    long got = take(source, out.bytes, first_bytes);
    std::uint64_t more_bytes = (glyph_count - font_glyph_count) * static_cast<std::uint64_t>(height);
    std::uint64_t more_got = got == first_bytes ? skip(source, more_bytes) : 0;
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (got < first_bytes || more_got < more_bytes) {
        return font_status::truncated_glyphs;
    }
    static_cast<void>(skip(source, UINT64_MAX));
    if (source.status != font_status::ok) {
        return source.status;
    }
    out.height = static_cast<int>(height);
    return font_status::ok;
}

// A PSF1 header: the magic, a mode byte, and the height (one byte a row).
font_status read_psf1(font_source& source, unsigned char* header, long got, font_glyphs& out)
{
    got += take(source, header + got, psf1_header_bytes - got);
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (got < psf1_header_bytes) {
        return font_status::truncated_header;
    }
    long height = header[3];
    if (height < 1 || height > max_glyph_height) {
        return font_status::bad_height;
    }
    out.format = font_format::psf1;
    std::uint64_t glyph_count = (header[2] & psf1_mode_512) != 0 ? 512 : 256;
    return read_glyph_table(source, glyph_count, height, out);
}

// A PSF2 header: the magic, then little-endian 32-bit version, header size, flags, glyph
// count, bytes per glyph, height and width; the glyphs start at the header size.
font_status read_psf2(font_source& source, unsigned char* header, long got, font_glyphs& out)
{
    got += take(source, header + got, psf2_header_bytes - got);
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (got < psf2_header_bytes) {
        return font_status::truncated_header;
    }
    std::uint64_t header_bytes = little_endian_32(header + 8);
    std::uint64_t glyph_count = little_endian_32(header + 16);
    std::uint64_t glyph_bytes = little_endian_32(header + 20);
    std::uint64_t height = little_endian_32(header + 24);
    std::uint64_t width = little_endian_32(header + 28);
    if (header_bytes < psf2_header_bytes) {
        return font_status::bad_header_size;
    }
    if (width != glyph_width_pixels) {
        return font_status::not_8_wide;
    }
    if (height < 1 || height > max_glyph_height) {
        return font_status::bad_height;
    }
    if (glyph_bytes != height) {
        return font_status::bad_glyph_size;
    }
    if (glyph_count < font_glyph_count) {
        return font_status::too_few_glyphs;
    }
    if (header_bytes + glyph_count * glyph_bytes > max_font_file_bytes) {
        return font_status::too_large;
    }
    std::uint64_t rest_of_header = header_bytes - psf2_header_bytes;
    std::uint64_t skipped = skip(source, rest_of_header);
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (skipped < rest_of_header) {
        return font_status::truncated_header;
    }
    out.format = font_format::psf2;
    return read_glyph_table(source, glyph_count, static_cast<long>(height), out);
}

// No PSF magic: the contents are the glyphs, 256 of them, so the length gives the height.
font_status read_raw(font_source& source, const unsigned char* start, long got, font_glyphs& out)
{
    std::memcpy(out.bytes, start, static_cast<std::size_t>(got));
    got += take(source, out.bytes + got, max_raw_bytes - got);
    unsigned char extra = 0;
    bool longer = got == max_raw_bytes && take(source, &extra, 1) == 1;
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (longer || got == 0 || got % font_glyph_count != 0) {
        return font_status::bad_raw_size;
    }
    out.format = font_format::raw;
    out.height = static_cast<int>(got / font_glyph_count);
    return font_status::ok;
}

font_status read_contents(font_source& source, font_glyphs& out)
{
    unsigned char header[psf2_header_bytes];
    long got = take(source, header, sizeof psf2_magic);
    out.compressed = gzdirect(source.file) == 0;
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (got >= 2 && std::memcmp(header, psf1_magic, sizeof psf1_magic) == 0) {
        return read_psf1(source, header, got, out);
    }
    if (got == sizeof psf2_magic && std::memcmp(header, psf2_magic, sizeof psf2_magic) == 0) {
        return read_psf2(source, header, got, out);
    }
    return read_raw(source, header, got, out);
}

}  // namespace

font_status read_font_file(const char* path, font_glyphs& out)
{
    std::memset(out.bytes, 0, sizeof out.bytes);
    out.height = 0;
    out.format = font_format::raw;
    out.compressed = false;

    // A FIFO or a terminal is refused before it can hold the program.
    int fd = -1;
    struct stat st;
    switch (open_file_of_kind(path, O_RDONLY, false, fd, st)) {
    case file_open::ok: break;
    case file_open::cannot_open: return font_status::cannot_open;
    case file_open::wrong_kind: return font_status::not_regular_file;
    case file_open::failed: return font_status::read_failed;
    }
    gzFile file = gzdopen(fd, "rb");
    if (file == nullptr) {
        static_cast<void>(close(fd));
        return font_status::read_failed;
    }
    font_source source = {file, 0, font_status::ok};
    font_status status = read_contents(source, out);
    int closed = gzclose_r(file);
    if (status == font_status::ok && closed != Z_OK) {
        status = closed == Z_BUF_ERROR ? font_status::corrupt_gzip : font_status::read_failed;
    }
    if (status != font_status::ok) {
        std::memset(out.bytes, 0, sizeof out.bytes);
        out.height = 0;
    }
    return status;
}

const char* font_status_text(font_status status)
{
    for (const auto& entry : status_texts) {
        if (entry.status == status) {
            return entry.text;
        }
    }
    return "unknown font status";
}
