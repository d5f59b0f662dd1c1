#include "font_file.h"

#include "cpi_font.h"
#include "font_sheet.h"
#include "freetype_font.h"
#include "open_file.h"
#include "option_rom.h"
#include "psf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Which of the problem's numbers a text shows, in the order of its conversions.
enum class shows { nothing, found, found_beside, reason, format_found, found_sizes, sizes, found_beside_sizes };

struct status_text {
    font_status status;
    const char* text;
    shows numbers;
};

// Every text a refusal can show, in one table.
constexpr status_text status_texts[] = {
    {font_status::ok, "the font was read", shows::nothing},
    {font_status::cannot_open, "cannot open the font file: %s", shows::reason},
    {font_status::not_regular_file, "the font file is not a regular file", shows::nothing},
    {font_status::read_failed, "cannot read the font file: %s", shows::reason},
    {font_status::corrupt_gzip, "the font file's gzip stream is corrupt or cut short", shows::nothing},
    {font_status::gzip_trailing_data,
     "the font file goes on after its gzip stream, from byte %llu, with bytes that are not gzip data", shows::found},
    {font_status::too_large, "the font file is larger than 16 MiB", shows::nothing},
    {font_status::impossible_header,
     "the font's PSF2 header is impossible: it declares %llu glyphs, %llu bytes with the header, and a font "
     "file holds at most 16 MiB",
     shows::found_beside},
    {font_status::bad_raw_size,
     "the font is neither PSF nor raw glyphs: a raw font is 256 glyphs of 1 to 32 bytes each, 256 to 8192 "
     "bytes in steps of 256, and this one is %llu bytes",
     shows::found},
    {font_status::truncated_header, "the font file ends inside its PSF header", shows::nothing},
    {font_status::bad_header_size, "the font's PSF2 header says it is %llu bytes; it is at least 32", shows::found},
    {font_status::not_8_wide, "the font's glyphs are %llu pixels wide; 8 are needed", shows::found},
    {font_status::bad_height, "the font's glyphs are %llu pixels high; 1 to 32 are possible", shows::found},
    {font_status::bad_glyph_size,
     "the font's PSF2 glyphs are %llu bytes each; glyphs %llu pixels high need one byte a row", shows::found_beside},
    {font_status::too_few_glyphs, "the font has %llu glyphs; 256 are needed", shows::found},
    {font_status::truncated_glyphs, "the font file ends inside its glyph table, after %llu of its %llu glyphs",
     shows::found_beside},
    {font_status::truncated_table,
     "the font file ends inside its Unicode table, after the entries of %llu of its %llu glyphs", shows::found_beside},
    {font_status::table_too_large,
     "the font's Unicode table gives its glyphs %llu characters; the Linux console takes at most %llu",
     shows::found_beside},
    {font_status::option_rom,
     "the file is an option ROM image (55 AA, a block count of %llu, in a file of %llu bytes), not a font",
     shows::found_beside},
    {font_status::not_a_font,
     "the font file begins as a %s font does, and FreeType does not read it as one (error %llu)", shows::format_found},
    {font_status::outline_only,
     "the font is drawn in outlines only, without bitmaps, and they lie on whole pixels at no size of 1 to 32; "
     "only bitmap fonts (BDF, PCF, FNT, FON, and TrueType or OpenType fonts with bitmap strikes) and outline "
     "fonts drawn on a pixel grid are read",
     shows::nothing},
    {font_status::off_pixel_grid,
     "the font is drawn in outlines, without bitmaps, and at size %llu they do not lie on whole pixels; they do "
     "at the sizes: %s",
     shows::found_sizes},
    {font_status::outline_needs_size,
     "the font is drawn in outlines, without bitmaps, so give its size in pixels with --size; they lie on whole "
     "pixels at the sizes: %s",
     shows::sizes},
    {font_status::no_such_size, "the font has no bitmaps %llu pixels high; its sizes: %s", shows::found_sizes},
    {font_status::choose_size, "the font holds bitmaps of several sizes, so give one with --size; its sizes: %s",
     shows::sizes},
    {font_status::not_8_wide_at_size,
     "the font's glyphs are %llu pixels wide at size %llu; 8 are needed; its sizes: %s", shows::found_beside_sizes},
    {font_status::bad_strike_height, "the font's bitmaps are %llu pixels high; 1 to 32 are possible", shows::found},
    {font_status::no_such_codepage, "the code page file has no screen fonts for code page %llu; it holds %s",
     shows::found_sizes},
    {font_status::choose_codepage,
     "the code page file holds screen fonts of several code pages, so give one with --codepage; it holds %s",
     shows::sizes},
    {font_status::bad_png, "the font file is a PNG picture that libpng cannot read: damaged or cut short",
     shows::nothing},
    {font_status::not_a_sheet,
     "the picture is %llu x %llu pixels, not a font sheet: one table of 8xH glyphs as vbiosfont show draws it is "
     "330 x (102 + 32 H) pixels (358 for 8x8, 550 for 8x14, 614 for 8x16), a bare grid of 16 x 16 glyphs "
     "128 x 16 H",
     shows::found_beside},
    {font_status::cpi_damaged, "the code page file is damaged: its tables point at byte %llu, outside it",
     shows::found},
};

constexpr const char* format_names[] = {"raw glyphs",        "PSF1",         "PSF2", "BDF", "PCF", "Windows FNT",
                                        "TrueType/OpenType", "DOS code page"};

constexpr unsigned char gzip_magic[2] = {0x1F, 0x8B};
constexpr std::uint64_t glyph_width_pixels = 8;
constexpr long max_raw_bytes = font_glyph_count * max_glyph_height;
constexpr char32_t last_code_point = 0x10FFFF;

// zlib's memory: inflate asks once a file for its state and its 32 KB window, and both come
// from here, so that reading a font takes no heap.
alignas(16) unsigned char zlib_arena[64 * 1024];
std::size_t zlib_arena_used;

voidpf arena_alloc(voidpf /*opaque*/, uInt items, uInt size)
{
    std::size_t bytes = (static_cast<std::size_t>(items) * size + 15) / 16 * 16;
    if (bytes > sizeof zlib_arena - zlib_arena_used) {
        return Z_NULL;
    }
    voidpf block = zlib_arena + zlib_arena_used;
    zlib_arena_used += bytes;
    return block;
}

void arena_free(voidpf /*opaque*/, voidpf /*address*/) {}

// The file's contents (inflated, or as they are) with a sticky failure: after the first one
// every read gives nothing. The first max_raw_bytes + 1 bytes are kept in head, so that
// contents short enough to be raw glyphs can be read a second time.
struct font_source {
    int fd;
    bool gzip;
    bool input_ended;     // the file has no more bytes
    bool contents_ended;  // the contents have no more bytes
    z_stream z;           // for a plain file only next_in and avail_in are used
    std::uint64_t file_bytes_read;
    long total;  // bytes of contents read from the file so far
    font_status status;
    font_problem* problem;
    unsigned char input[16384];
    unsigned char head[max_raw_bytes + 1];
    long head_bytes;
    long head_at;  // where the next read from head begins
};

font_source source;

void fail(font_status status, int system_error = 0)
{
    if (source.status == font_status::ok) {
        source.status = status;
        source.problem->system_error = system_error;
    }
}

// Reads more of the file behind what is left of the input; false when nothing more came.
bool refill()
{
    if (source.input_ended || source.status != font_status::ok) {
        return false;
    }
    std::memmove(source.input, source.z.next_in, source.z.avail_in);
    source.z.next_in = source.input;
    ssize_t got = 0;
    do {
        got = read(source.fd, source.input + source.z.avail_in, sizeof source.input - source.z.avail_in);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        fail(font_status::read_failed, errno);
        return false;
    }
    if (got == 0) {
        source.input_ended = true;
        return false;
    }
    source.z.avail_in += static_cast<uInt>(got);
    source.file_bytes_read += static_cast<std::uint64_t>(got);
    return true;
}

// After the end of a gzip member: another member, as gzip reads them, or the end of the file.
void after_member()
{
    while (source.z.avail_in < sizeof gzip_magic && refill()) {
    }
    if (source.status != font_status::ok) {
        return;
    }
    if (source.z.avail_in == 0) {
        source.contents_ended = true;
    } else if (source.z.avail_in >= sizeof gzip_magic &&
               std::memcmp(source.z.next_in, gzip_magic, sizeof gzip_magic) == 0) {
        static_cast<void>(inflateReset(&source.z));
    } else {
        fail(font_status::gzip_trailing_data);
        source.problem->found = source.file_bytes_read - source.z.avail_in;
    }
}

// Inflates up to count bytes of contents into to.
long inflate_into(unsigned char* to, long count)
{
    source.z.next_out = to;
    source.z.avail_out = static_cast<uInt>(count);
    while (source.z.avail_out > 0 && !source.contents_ended && source.status == font_status::ok) {
        if (source.z.avail_in == 0 && !refill() && source.status != font_status::ok) {
            break;
        }
        int result = inflate(&source.z, Z_NO_FLUSH);
        bool cut_short = result == Z_BUF_ERROR && source.z.avail_in == 0 && source.input_ended;
        if (result == Z_STREAM_END) {
            after_member();
        } else if (result == Z_MEM_ERROR) {
            fail(font_status::read_failed, ENOMEM);
        } else if (cut_short || (result != Z_OK && result != Z_BUF_ERROR)) {
            fail(font_status::corrupt_gzip);  // damaged, or the file ends inside the stream
        }
    }
    return count - static_cast<long>(source.z.avail_out);
}

// Copies up to count bytes of a plain file's contents into to.
long copy_into(unsigned char* to, long count)
{
    long got = 0;
    while (got < count && !source.contents_ended && source.status == font_status::ok) {
        if (source.z.avail_in == 0 && !refill()) {
            source.contents_ended = source.status == font_status::ok;
            break;
        }
        long piece = count - got < static_cast<long>(source.z.avail_in) ? count - got : source.z.avail_in;
        std::memcpy(to + got, source.z.next_in, static_cast<std::size_t>(piece));
        source.z.next_in += piece;
        source.z.avail_in -= static_cast<uInt>(piece);
        got += piece;
    }
    return got;
}

// Reads up to count bytes from the file; fewer at the end of the contents or on a failure.
long take_from_file(unsigned char* to, long count)
{
    if (source.status != font_status::ok || count <= 0) {
        return 0;
    }
    long got = source.gzip ? inflate_into(to, count) : copy_into(to, count);
    source.total += got;
    if (source.total > max_font_file_bytes) {
        fail(font_status::too_large);
    }
    return source.status == font_status::ok ? got : 0;
}

// Reads up to count bytes of the contents, what head keeps first.
long take(unsigned char* to, long count)
{
    if (source.status != font_status::ok || count <= 0) {
        return 0;
    }
    long got = 0;
    if (source.head_at < source.head_bytes) {
        got = source.head_bytes - source.head_at < count ? source.head_bytes - source.head_at : count;
        std::memcpy(to, source.head + source.head_at, static_cast<std::size_t>(got));
        source.head_at += got;
    }
    return got + take_from_file(to + got, count - got);
}

// Reads past up to count bytes; the number read past.
std::uint64_t skip(std::uint64_t count)
{
    unsigned char scrap[4096];
    std::uint64_t skipped = 0;
    while (skipped < count && source.status == font_status::ok) {
        std::uint64_t left = count - skipped;
        long piece = left < sizeof scrap ? static_cast<long>(left) : static_cast<long>(sizeof scrap);
        long got = take(scrap, piece);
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

// The Unicode table's bytes one at a time, with one byte that can be put back.
struct table_bytes {
    unsigned char piece[4096];
    long have;
    long at;
    int put_back;  // -1: none
};

int next_byte(table_bytes& bytes)
{
    if (bytes.put_back >= 0) {
        int byte = bytes.put_back;
        bytes.put_back = -1;
        return byte;
    }
    if (bytes.at == bytes.have) {
        bytes.have = take(bytes.piece, sizeof bytes.piece);
        bytes.at = 0;
        if (bytes.have == 0) {
            return -1;
        }
    }
    return bytes.piece[bytes.at++];
}

// The rest of a UTF-8 character whose first byte was lead; -1 when it is not one (a byte
// that does not continue it is put back, so that an entry's end is never lost).
long rest_of_utf8(table_bytes& bytes, unsigned lead)
{
    int more = lead >= 0xF0 && lead <= 0xF4   ? 3
               : lead >= 0xE0 && lead <= 0xEF ? 2
               : lead >= 0xC2 && lead <= 0xDF ? 1
                                              : -1;
    if (more < 0) {
        return -1;
    }
    long code_point = static_cast<long>(lead & (0x3FU >> more));
    for (int i = 0; i < more; ++i) {
        int byte = next_byte(bytes);
        if (byte < 0x80 || byte > 0xBF) {
            bytes.put_back = byte;
            return -1;
        }
        code_point = code_point << 6 | (byte & 0x3F);
    }
    constexpr long shortest[] = {0, 0x80, 0x800, 0x10000};
    return code_point < shortest[more] ? -1 : code_point;
}

// Keeps one character of glyph's entry, when the glyph is kept and there is room; past the
// room it is counted in over, for the refusal.
void keep_entry(font_glyphs& out, std::uint64_t glyph, long code_point, std::uint64_t& over)
{
    bool character = code_point >= 0 && code_point <= static_cast<long>(last_code_point) &&
                     (code_point < 0xD800 || code_point > 0xDFFF);
    if (!character) {
        return;
    }
    if (glyph >= static_cast<std::uint64_t>(out.glyph_count)) {
        ++out.unicode_dropped;
        return;
    }
    if (out.unicode_count == max_unicode_entries) {
        ++over;
        return;
    }
    out.unicode[out.unicode_count++] = {static_cast<char32_t>(code_point), static_cast<std::uint16_t>(glyph)};
}

// The Unicode table after the glyphs: for each glyph the characters it draws, then perhaps
// sequences, then the entry's end. PSF1 writes each as a 16-bit little-endian value, PSF2 as
// UTF-8 with single bytes for the marks. after_table: the bytes read past its end.
font_status read_unicode_table(font_format format, std::uint64_t glyph_count, font_glyphs& out,
                               std::uint64_t& after_table)
{
    static table_bytes bytes;
    bytes.have = 0;
    bytes.at = 0;
    bytes.put_back = -1;
    std::uint64_t glyph = 0;
    std::uint64_t over = 0;    // characters for kept glyphs past max_unicode_entries
    bool in_sequence = false;  // the rest of an entry after its first sequence mark
    while (glyph < glyph_count) {
        int first = next_byte(bytes);
        if (first < 0) {
            break;
        }
        unsigned mark = static_cast<unsigned>(first);
        long code_point = 0;
        if (format == font_format::psf1) {
            int second = next_byte(bytes);
            if (second < 0) {
                break;
            }
            mark = static_cast<unsigned>(first) | static_cast<unsigned>(second) << 8;
            code_point = mark;
        } else if (mark < 0x80) {
            code_point = mark;
        } else if (mark != psf2_entry_end && mark != psf2_sequence_start) {
            code_point = rest_of_utf8(bytes, mark);
        }
        unsigned entry_end = format == font_format::psf1 ? psf1_entry_end : psf2_entry_end;
        unsigned sequence_start = format == font_format::psf1 ? psf1_sequence_start : psf2_sequence_start;
        if (mark == entry_end) {
            ++glyph;
            in_sequence = false;
        } else if (mark == sequence_start) {
            in_sequence = true;
        } else if (!in_sequence) {
            keep_entry(out, glyph, code_point, over);
        }
    }
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (glyph < glyph_count) {
        out.problem.found = glyph;
        out.problem.beside = glyph_count;
        return font_status::truncated_table;
    }
    if (over > 0) {
        out.problem.found = static_cast<std::uint64_t>(out.unicode_count) + over;
        out.problem.beside = max_unicode_entries;
        return font_status::table_too_large;
    }
    after_table = static_cast<std::uint64_t>(bytes.have - bytes.at) + (bytes.put_back >= 0 ? 1 : 0);
    return font_status::ok;
}

// The glyph table after a PSF header: the first max_font_glyphs glyphs into out, the rest
// read past; then the Unicode table when there is one, and whatever follows to the end of the
// contents. unexplained: the bytes after what the header accounts for.
font_status read_glyph_table(std::uint64_t glyph_count, long height, bool table, font_glyphs& out,
                             std::uint64_t& unexplained)
{
    std::uint64_t kept = glyph_count < max_font_glyphs ? glyph_count : max_font_glyphs;
    auto kept_bytes = static_cast<long>(kept) * height;
    long got = 0;
    while (got < kept_bytes) {
        long piece = take(out.bytes + got, kept_bytes - got);
        if (piece == 0) {
            break;
        }
        got += piece;
    }
    std::uint64_t more_bytes = (glyph_count - kept) * static_cast<std::uint64_t>(height);
    std::uint64_t more_got = got == kept_bytes ? skip(more_bytes) : 0;
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (got < kept_bytes || more_got < more_bytes) {
        out.problem.found = (static_cast<std::uint64_t>(got) + more_got) / static_cast<std::uint64_t>(height);
        out.problem.beside = glyph_count;
        return font_status::truncated_glyphs;
    }
    out.height = static_cast<int>(height);
    out.glyph_count = static_cast<int>(kept);
    out.file_glyphs = static_cast<long>(glyph_count);
    unexplained = 0;
    if (table) {
        font_status status = read_unicode_table(out.format, glyph_count, out, unexplained);
        if (status != font_status::ok) {
            return status;
        }
    }
    unexplained += skip(UINT64_MAX);
    return source.status;
}

// A PSF1 header: the magic, a mode byte, and the height (one byte a row).
font_status read_psf1(font_glyphs& out, std::uint64_t& unexplained)
{
    unsigned char header[psf1_header_bytes];
    if (take(header, psf1_header_bytes) < psf1_header_bytes) {
        return source.status != font_status::ok ? source.status : font_status::truncated_header;
    }
    long height = header[3];
    if (height < 1 || height > max_glyph_height) {
        out.problem.found = static_cast<std::uint64_t>(height);
        return font_status::bad_height;
    }
    out.format = font_format::psf1;
    std::uint64_t glyph_count = (header[2] & psf1_mode_512) != 0 ? 512 : 256;
    bool table = (header[2] & (psf1_mode_table | psf1_mode_sequences)) != 0;
    return read_glyph_table(glyph_count, height, table, out, unexplained);
}

// A PSF2 header: the magic, then little-endian 32-bit version, header size, flags, glyph
// count, bytes per glyph, height and width; the glyphs start at the header size.
font_status read_psf2(font_glyphs& out)
{
    unsigned char header[psf2_header_bytes];
    if (take(header, psf2_header_bytes) < psf2_header_bytes) {
        return source.status != font_status::ok ? source.status : font_status::truncated_header;
    }
    std::uint64_t header_bytes = little_endian_32(header + 8);
    std::uint64_t flags = little_endian_32(header + 12);
    std::uint64_t glyph_count = little_endian_32(header + 16);
    std::uint64_t glyph_bytes = little_endian_32(header + 20);
    std::uint64_t height = little_endian_32(header + 24);
    std::uint64_t width = little_endian_32(header + 28);
    if (header_bytes < psf2_header_bytes) {
        out.problem.found = header_bytes;
        return font_status::bad_header_size;
    }
    if (width != glyph_width_pixels) {
        out.problem.found = width;
        return font_status::not_8_wide;
    }
    if (height < 1 || height > max_glyph_height) {
        out.problem.found = height;
        return font_status::bad_height;
    }
    if (glyph_bytes != height) {
        out.problem.found = glyph_bytes;
        out.problem.beside = height;
        return font_status::bad_glyph_size;
    }
    if (glyph_count < font_glyph_count) {
        out.problem.found = glyph_count;
        return font_status::too_few_glyphs;
    }
    // No file of this reader holds such a font, so its header is damaged or not a font's.
    if (header_bytes + glyph_count * glyph_bytes > max_font_file_bytes) {
        out.problem.found = glyph_count;
        out.problem.beside = header_bytes + glyph_count * glyph_bytes;
        return font_status::impossible_header;
    }
    std::uint64_t rest_of_header = header_bytes - psf2_header_bytes;
    std::uint64_t skipped = skip(rest_of_header);
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (skipped < rest_of_header) {
        return font_status::truncated_header;
    }
    out.format = font_format::psf2;
    std::uint64_t unexplained = 0;
    return read_glyph_table(glyph_count, static_cast<long>(height), (flags & psf2_flag_table) != 0, out, unexplained);
}

// An option ROM image: the header, and its blocks within the contents' length.
bool opens_option_rom(const unsigned char* bytes, long got, std::uint64_t length)
{
    rom_header_fields header = decode_rom_header(bytes, static_cast<std::size_t>(got));
    return is_option_rom_header(header) && static_cast<std::uint64_t>(header.block_count) * rom_block_bytes <= length;
}

// No PSF magic: the contents are the glyphs, 256 of them, so the length gives the height.
font_status read_raw(font_glyphs& out)
{
    long got = take(out.bytes, max_raw_bytes);
    std::uint64_t length = static_cast<std::uint64_t>(got) + skip(UINT64_MAX);
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (opens_option_rom(out.bytes, got, length)) {
        out.problem.found = out.bytes[rom_block_count_offset];
        out.problem.beside = length;
        return font_status::option_rom;
    }
    if (length > static_cast<std::uint64_t>(max_raw_bytes) || got == 0 || got % font_glyph_count != 0) {
        out.problem.found = length;
        return font_status::bad_raw_size;
    }
    out.format = font_format::raw;
    out.height = static_cast<int>(got / font_glyph_count);
    out.glyph_count = font_glyph_count;
    out.file_glyphs = font_glyph_count;
    return font_status::ok;
}

// A font record with no glyphs, no table and no problem; whether the file was compressed
// stays.
void clear_font(font_glyphs& out)
{
    std::memset(out.bytes, 0, sizeof out.bytes);
    out.height = 0;
    out.glyph_count = 0;
    out.file_glyphs = 0;
    out.format = font_format::raw;
    out.unicode_count = 0;
    out.unicode_dropped = 0;
    out.problem = {};
    out.strike_size = 0;
    out.file_codepage = 0;
    out.clipped_glyphs = 0;
    out.other_width_glyphs = 0;
}

// The whole contents of a font that FreeType reads, which it takes from memory.
unsigned char whole_contents[max_font_file_bytes];

// A font of a format read from memory (a DOS code page file, or one that FreeType reads): the
// whole contents to its reader. Contents of a raw font's length that FreeType does not take as
// a font are raw glyphs.
font_status read_whole_contents(font_format format, const font_request& request, font_glyphs& out)
{
    std::memcpy(whole_contents, source.head, static_cast<std::size_t>(source.head_bytes));
    long bytes = source.head_bytes;
    while (bytes < max_font_file_bytes) {
        long got = take_from_file(whole_contents + bytes, max_font_file_bytes - bytes);
        if (got == 0) {
            break;
        }
        bytes += got;
    }
    unsigned char beyond = 0;
    if (source.status == font_status::ok && take_from_file(&beyond, 1) != 0) {
        fail(font_status::too_large);
    }
    if (source.status != font_status::ok) {
        return source.status;
    }
    if (format == font_format::cpi) {
        return read_cpi_font(whole_contents, bytes, request, out);
    }
    if (format == font_format::png) {
        return read_font_sheet(whole_contents, bytes, request, out);
    }
    if (format == font_format::winfnt) {
        format = freetype_format_of(whole_contents, bytes);  // now that the length is known
    }
    bool raw_length = bytes <= max_raw_bytes && bytes % font_glyph_count == 0;
    if (format == font_format::raw && !raw_length) {
        out.problem.found = static_cast<std::uint64_t>(bytes);
        return font_status::bad_raw_size;
    }
    font_status status = format == font_format::raw ? font_status::not_a_font
                                                    : read_freetype_font(whole_contents, bytes, format, request, out);
    if (status != font_status::not_a_font || !raw_length) {
        return status;
    }
    clear_font(out);
    source.head_at = 0;  // the whole contents are in head
    return read_raw(out);
}

font_status read_contents(const font_request& request, font_glyphs& out)
{
    source.head_bytes = take_from_file(source.head, sizeof source.head);
    source.head_at = 0;
    if (source.status != font_status::ok) {
        return source.status;
    }
    const unsigned char* start = source.head;
    long got = source.head_bytes;
    font_format bitmap_format = is_cpi_file(start, got)   ? font_format::cpi
                                : is_png_file(start, got) ? font_format::png
                                                          : freetype_format_of(start, got);
    // A Windows FNT's version and size begin it; the size is checked once the length is known.
    bool maybe_winfnt = got >= 2 && start[0] == 0x00 && (start[1] == 0x02 || start[1] == 0x03);
    if (bitmap_format != font_format::raw || maybe_winfnt) {
        return read_whole_contents(maybe_winfnt ? font_format::winfnt : bitmap_format, request, out);
    }
    if (got >= 4 && std::memcmp(start, psf2_magic, sizeof psf2_magic) == 0) {
        return read_psf2(out);
    }
    if (got < 2 || std::memcmp(start, psf1_magic, sizeof psf1_magic) != 0) {
        return read_raw(out);
    }
    // 36 04 may begin raw glyphs too. Contents of a raw font's length are PSF1 only when the
    // header accounts for every byte: PSF1 glyphs alone are 4 bytes more than a multiple of
    // 256, so only a Unicode table that ends at the last byte can make up such a length.
    std::uint64_t unexplained = 0;
    font_status status = read_psf1(out, unexplained);
    bool raw_length = got <= max_raw_bytes && got % font_glyph_count == 0;
    bool accounted = status == font_status::ok && unexplained == 0;
    if (!raw_length || accounted || source.status != font_status::ok) {
        return status;
    }
    clear_font(out);
    source.head_at = 0;  // the whole contents are in head
    return read_raw(out);
}

}  // namespace

int glyph_of(const font_glyphs& font, char32_t code_point)
{
    for (int i = 0; i < font.unicode_count; ++i) {
        if (font.unicode[i].code_point == code_point) {
            return font.unicode[i].glyph;
        }
    }
    return -1;
}

font_status read_font_file(const char* path, font_glyphs& out)
{
    return read_font_file(path, font_request{}, out);
}

const char* font_format_name(font_format format)
{
    auto index = static_cast<std::size_t>(format);
    return index < std::size(format_names) ? format_names[index] : "unknown";
}

font_status read_font_file(const char* path, const font_request& request, font_glyphs& out)
{
    clear_font(out);
    out.compressed = false;

    // A FIFO or a terminal is refused before it can hold the program.
    int fd = -1;
    struct stat st;
    switch (open_file_of_kind(path, O_RDONLY, false, fd, st)) {
    case file_open::ok: break;
    case file_open::cannot_open: out.problem.system_error = errno; return font_status::cannot_open;
    case file_open::wrong_kind: return font_status::not_regular_file;
    case file_open::failed: out.problem.system_error = errno; return font_status::read_failed;
    }
    source.fd = fd;
    source.gzip = false;
    source.input_ended = false;
    source.contents_ended = false;
    source.z = z_stream{};
    source.z.next_in = source.input;
    source.file_bytes_read = 0;
    source.total = 0;
    source.status = font_status::ok;
    source.problem = &out.problem;
    source.head_bytes = 0;
    source.head_at = 0;

    // The gzip magic makes the file a gzip stream; anything else is the contents as they are.
    while (source.z.avail_in < sizeof gzip_magic && refill()) {
    }
    if (source.status == font_status::ok && source.z.avail_in >= sizeof gzip_magic &&
        std::memcmp(source.input, gzip_magic, sizeof gzip_magic) == 0) {
        source.gzip = true;
        out.compressed = true;
        zlib_arena_used = 0;
        source.z.zalloc = arena_alloc;
        source.z.zfree = arena_free;
        const int gzip_only = 15 + 16;  // the largest window, with the gzip wrapper
        if (inflateInit2(&source.z, gzip_only) != Z_OK) {
            fail(font_status::read_failed, ENOMEM);
        }
    }
    font_status status = source.status == font_status::ok ? read_contents(request, out) : source.status;
    if (source.gzip) {
        static_cast<void>(inflateEnd(&source.z));
    }
    if (close(fd) != 0 && status == font_status::ok) {
        out.problem.system_error = errno;
        status = font_status::read_failed;
    }
    if (status != font_status::ok) {
        font_problem problem = out.problem;
        clear_font(out);
        out.problem = problem;
    } else {
        out.problem = {};
    }
    return status;
}

const char* font_status_text(font_status status, const font_glyphs& font)
{
    static char text[512];
    const status_text* entry = nullptr;
    for (const auto& candidate : status_texts) {
        if (candidate.status == status) {
            entry = &candidate;
        }
    }
    if (entry == nullptr) {
        return "unknown font status";
    }
    auto found = static_cast<unsigned long long>(font.problem.found);
    auto beside = static_cast<unsigned long long>(font.problem.beside);
    switch (entry->numbers) {
    case shows::nothing: return entry->text;
    case shows::found: static_cast<void>(std::snprintf(text, sizeof text, entry->text, found)); break;
    case shows::found_beside: static_cast<void>(std::snprintf(text, sizeof text, entry->text, found, beside)); break;
    case shows::reason:
        static_cast<void>(std::snprintf(text, sizeof text, entry->text, std::strerror(font.problem.system_error)));
        break;
    case shows::format_found:
        static_cast<void>(
            std::snprintf(text, sizeof text, entry->text, font_format_name(static_cast<font_format>(beside)), found));
        break;
    case shows::found_sizes:
        static_cast<void>(std::snprintf(text, sizeof text, entry->text, found, font.problem.sizes));
        break;
    case shows::sizes: static_cast<void>(std::snprintf(text, sizeof text, entry->text, font.problem.sizes)); break;
    case shows::found_beside_sizes:
        static_cast<void>(std::snprintf(text, sizeof text, entry->text, found, beside, font.problem.sizes));
        break;
    }
    return text;
}
