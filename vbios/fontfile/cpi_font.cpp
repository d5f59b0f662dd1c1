#include "cpi_font.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr long file_header_bytes = 23;
constexpr long entry_header_bytes = 28;
constexpr long info_header_bytes = 6;
constexpr long font_header_bytes = 6;
constexpr unsigned screen_device = 1;
constexpr int max_pages_listed = 64;

struct cpi_reader {
    const unsigned char* bytes;
    long size;
    bool relative;  // FONT.NT: the offsets of an entry count from the entry's start
    bool damaged;
    long damaged_at;
};

unsigned word(cpi_reader& r, long at)
{
    if (at < 0 || at + 2 > r.size) {
        r.damaged = true;
        r.damaged_at = at;
        return 0;
    }
    return static_cast<unsigned>(r.bytes[at]) | static_cast<unsigned>(r.bytes[at + 1]) << 8;
}

long dword(cpi_reader& r, long at)
{
    return static_cast<long>(word(r, at)) | static_cast<long>(word(r, at + 2)) << 16;
}

unsigned byte_at(cpi_reader& r, long at)
{
    if (at < 0 || at >= r.size) {
        r.damaged = true;
        r.damaged_at = at;
        return 0;
    }
    return r.bytes[at];
}

struct cpi_font_found {
    long glyphs_at;
    int height;
    int width;
    int count;
};

// One code page's entry: its number and where its screen fonts begin; false for a printer's.
struct cpi_page {
    unsigned number;
    long fonts_at;
    int font_count;
};

bool read_page(cpi_reader& r, long entry, cpi_page& page)
{
    unsigned device = word(r, entry + 6);
    page.number = word(r, entry + 16);
    long info = dword(r, entry + 24) + (r.relative ? entry : 0);
    unsigned version = word(r, info);
    page.font_count = static_cast<int>(word(r, info + 2));
    page.fonts_at = info + info_header_bytes;
    return !r.damaged && device == screen_device && version == 1;
}

// The fonts of a page one after another: each its header and its glyphs.
bool font_of(cpi_reader& r, const cpi_page& page, int index, cpi_font_found& font)
{
    long at = page.fonts_at;
    for (int i = 0; i <= index && !r.damaged; ++i) {
        font.height = static_cast<int>(byte_at(r, at));
        font.width = static_cast<int>(byte_at(r, at + 1));
        font.count = static_cast<int>(word(r, at + 4));
        font.glyphs_at = at + font_header_bytes;
        at = font.glyphs_at + static_cast<long>(font.count) * font.height * ((font.width + 7) / 8);
    }
    if (!r.damaged && at > r.size) {
        r.damaged = true;
        r.damaged_at = r.size;
    }
    return !r.damaged;
}

void append(char* text, std::size_t size, std::size_t& used, const char* format, unsigned a)
{
    int n = std::snprintf(text + used, size - used, format, a);
    used += n > 0 ? static_cast<std::size_t>(n) : 0;
    used = used < size ? used : size - 1;
}

bool asked_for(const font_request& request, unsigned number)
{
    for (int wanted : request.cpi_codepages) {
        if (wanted != 0 && static_cast<unsigned>(wanted) == number) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_cpi_file(const unsigned char* contents, long bytes)
{
    return bytes >= 8 && (std::memcmp(contents,
                                      "\xFF"
                                      "FONT   ",
                                      8) == 0 ||
                          std::memcmp(contents,
                                      "\xFF"
                                      "FONT.NT",
                                      8) == 0);
}

font_status read_cpi_font(const unsigned char* contents, long bytes, const font_request& request, font_glyphs& out)
{
    cpi_reader r = {contents, bytes, std::memcmp(contents + 1, "FONT.NT", 7) == 0, false, 0};
    long info = dword(r, file_header_bytes - 4);  // the file header ends with the font info's offset
    int pages = static_cast<int>(word(r, info));
    long entry = info + 2;
    bool ask = request.cpi_codepages[0] != 0;
    cpi_page chosen = {0, 0, 0};
    int screen_pages = 0;
    std::size_t used = 0;
    out.problem.sizes[0] = '\0';
    for (int p = 0; p < pages && p < max_pages_listed && !r.damaged; ++p) {
        cpi_page page = {0, 0, 0};
        long next = dword(r, entry + 2) + (r.relative ? entry : 0);
        if (read_page(r, entry, page)) {
            ++screen_pages;
            append(out.problem.sizes, sizeof out.problem.sizes, used, used == 0 ? "%u (" : ", %u (", page.number);
            for (int f = 0; f < page.font_count && f < 8; ++f) {
                cpi_font_found font = {0, 0, 0, 0};
                if (font_of(r, page, f, font)) {
                    append(out.problem.sizes, sizeof out.problem.sizes, used, f == 0 ? "%u" : ", %u",
                           static_cast<unsigned>(font.height));
                }
            }
            append(out.problem.sizes, sizeof out.problem.sizes, used, ")", 0);
            if ((ask && asked_for(request, page.number) && chosen.number == 0) || (!ask && screen_pages == 1)) {
                chosen = page;
            }
        }
        // MS-DOS's files chain the entries; a next of 0 or past the end after the last is common.
        entry = p + 1 < pages ? (next > 0 && next < bytes ? next : entry + entry_header_bytes) : entry;
    }
    if (r.damaged) {
        out.problem.found = static_cast<std::uint64_t>(r.damaged_at);
        return font_status::cpi_damaged;
    }
    if (!ask && screen_pages > 1) {
        return font_status::choose_codepage;
    }
    if (chosen.number == 0) {
        out.problem.found = static_cast<std::uint64_t>(request.cpi_codepages[0]);
        return screen_pages == 0 ? font_status::cpi_damaged : font_status::no_such_codepage;
    }
    cpi_font_found taken = {0, 0, 0, 0};
    int fits = 0;
    for (int f = 0; f < chosen.font_count; ++f) {
        cpi_font_found font = {0, 0, 0, 0};
        if (!font_of(r, chosen, f, font)) {
            out.problem.found = static_cast<std::uint64_t>(r.damaged_at);
            return font_status::cpi_damaged;
        }
        bool wanted = request.size != 0 ? font.height == request.size : (font.height == 16 || chosen.font_count == 1);
        if (wanted && fits++ == 0) {
            taken = font;
        }
    }
    if (fits == 0) {
        out.problem.found = static_cast<std::uint64_t>(request.size);
        return request.size != 0 ? font_status::no_such_size : font_status::choose_size;
    }
    if (taken.width != 8) {
        out.problem.found = static_cast<std::uint64_t>(taken.width);
        out.problem.beside = static_cast<std::uint64_t>(taken.height);
        return font_status::not_8_wide_at_size;
    }
    if (taken.count < font_glyph_count) {
        out.problem.found = static_cast<std::uint64_t>(taken.count);
        return font_status::too_few_glyphs;
    }
    if (taken.height < 1 || taken.height > max_glyph_height) {
        out.problem.found = static_cast<std::uint64_t>(taken.height);
        return font_status::bad_strike_height;
    }
    std::memcpy(out.bytes, contents + taken.glyphs_at,
                static_cast<std::size_t>(font_glyph_count) * static_cast<std::size_t>(taken.height));
    out.format = font_format::cpi;
    out.height = taken.height;
    out.glyph_count = font_glyph_count;
    out.file_glyphs = font_glyph_count;
    out.strike_size = taken.height;
    out.file_codepage = static_cast<int>(chosen.number);
    return font_status::ok;
}
