#include "freetype_font.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace {

constexpr int max_faces = 16;    // a FON holds one face for each of its FNT resources
constexpr int max_strikes = 64;  // of all faces together
constexpr char32_t replacement_character = 0xFFFD;
constexpr int cell_width = 8;

// FreeType's memory: each font read takes its library, faces and glyph slot from here and
// gives them all back at its end, so that reading a font takes no heap. A block freed or grown
// while it is the last one is taken back or grown in place, as FreeType's parsers mostly do
// with the tables they build up. GNU Unifont's whole BDF (9 MB, 57087 glyphs) takes 8.2 MiB.
constexpr std::size_t arena_bytes = 32U * 1024 * 1024;
constexpr std::size_t block_align = 16;
alignas(block_align) unsigned char arena[arena_bytes];
std::size_t arena_used;
unsigned char* last_block;

struct block_head {
    std::size_t bytes;
    std::size_t pad;  // keeps the block behind the head aligned
};
static_assert(sizeof(block_head) == block_align);

std::size_t rounded(std::size_t bytes)
{
    return (bytes + block_align - 1) / block_align * block_align;
}

void* arena_take(FT_Memory /*memory*/, long size)
{
    std::size_t bytes = rounded(static_cast<std::size_t>(size));
    if (size <= 0 || bytes + sizeof(block_head) > arena_bytes - arena_used) {
        return nullptr;
    }
    auto* head = reinterpret_cast<block_head*>(arena + arena_used);
    head->bytes = bytes;
    arena_used += sizeof(block_head) + bytes;
    last_block = reinterpret_cast<unsigned char*>(head + 1);
    return last_block;
}

block_head* head_of(void* block)
{
    return reinterpret_cast<block_head*>(block) - 1;
}

void arena_give_back(FT_Memory /*memory*/, void* block)
{
    if (block != nullptr && block == last_block) {
        arena_used -= sizeof(block_head) + head_of(block)->bytes;
        last_block = nullptr;
    }
}

void* arena_grow(FT_Memory memory, long /*current*/, long size, void* block)
{
    std::size_t bytes = rounded(static_cast<std::size_t>(size));
    if (block == nullptr) {
        return arena_take(memory, size);
    }
    block_head* head = head_of(block);
    if (block == last_block) {
        std::size_t start = static_cast<std::size_t>(static_cast<unsigned char*>(block) - arena);
        if (size <= 0 || start + bytes > arena_bytes) {
            return nullptr;
        }
        arena_used = start + bytes;
        head->bytes = bytes;
        return block;
    }
    if (bytes <= head->bytes) {
        return block;
    }
    void* moved = arena_take(memory, size);
    if (moved != nullptr) {
        std::memcpy(moved, block, head->bytes);
    }
    return moved;
}

FT_MemoryRec_ arena_memory = {nullptr, arena_take, arena_give_back, arena_grow};

struct strike {
    int face;
    int index;  // in the face's available sizes
    int height;
    int width;  // the advance of the font's digit 0 (or its first glyph) at this size
};

struct reading {
    FT_Library library;
    FT_Face face;
    int face_index;
    bool unicode;  // the face maps Unicode: its own order is Latin-1
    bool outline;  // glyphs are drawn from the outlines at the size set, not from a strike
    strike strikes[max_strikes];
    int strike_count;
};

reading now;

void close_face()
{
    if (now.face != nullptr) {
        static_cast<void>(FT_Done_Face(now.face));
        now.face = nullptr;
    }
}

FT_Error open_face(const unsigned char* contents, long bytes, int index)
{
    close_face();
    now.face_index = index;
    FT_Error error = FT_New_Memory_Face(now.library, contents, bytes, index, &now.face);
    if (error != 0) {
        now.face = nullptr;
        return error;
    }
    now.unicode = FT_Select_Charmap(now.face, FT_ENCODING_UNICODE) == 0;
    if (!now.unicode && now.face->num_charmaps > 0) {
        static_cast<void>(FT_Set_Charmap(now.face, now.face->charmaps[0]));
    }
    return 0;
}

// Loads the glyph of the face's code at the selected size as a bitmap: the strike's, or the
// outline's unhinted and rendered monochrome; false when the face has none there (an outline
// when a strike is read, or no glyph for the code).
bool load_bitmap(FT_ULong code)
{
    FT_UInt index = FT_Get_Char_Index(now.face, code);
    if (index == 0) {
        return false;
    }
    if (now.outline) {
        if (FT_Load_Glyph(now.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            FT_Render_Glyph(now.face->glyph, FT_RENDER_MODE_MONO) != 0) {
            return false;
        }
    } else if (FT_Load_Glyph(now.face, index, FT_LOAD_DEFAULT | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) {
        return false;
    }
    const FT_Bitmap& bitmap = now.face->glyph->bitmap;
    bool known_mode = bitmap.pixel_mode == FT_PIXEL_MODE_MONO || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    return now.face->glyph->format == FT_GLYPH_FORMAT_BITMAP && known_mode;
}

long advance_pixels()
{
    return (now.face->glyph->advance.x + 32) >> 6;
}

// The width that a strike's glyphs have: the advance of its 0, M or space, the first it has.
int strike_width()
{
    for (FT_ULong code : {FT_ULong{'0'}, FT_ULong{'M'}, FT_ULong{' '}}) {
        if (load_bitmap(code)) {
            return static_cast<int>(advance_pixels());
        }
    }
    FT_UInt index = 0;
    FT_ULong first = FT_Get_First_Char(now.face, &index);
    return index != 0 && load_bitmap(first) ? static_cast<int>(advance_pixels()) : 0;
}

// Every strike of every face, and the text that lists them.
void list_strikes(const unsigned char* contents, long bytes, font_problem& problem)
{
    now.strike_count = 0;
    long faces = now.face->num_faces;
    std::size_t used = 0;
    problem.sizes[0] = '\0';
    for (int f = 0; f < faces && f < max_faces; ++f) {
        if ((f > 0 || now.face_index != 0) && open_face(contents, bytes, f) != 0) {
            continue;
        }
        for (int s = 0; s < now.face->num_fixed_sizes && now.strike_count < max_strikes; ++s) {
            if (FT_Select_Size(now.face, s) != 0) {
                continue;
            }
            strike& found = now.strikes[now.strike_count++];
            found = {f, s, now.face->available_sizes[s].height, strike_width()};
            int n = std::snprintf(problem.sizes + used, sizeof problem.sizes - used, "%s%d (%d wide)",
                                  used == 0 ? "" : ", ", found.height, found.width);
            used += n > 0 ? static_cast<std::size_t>(n) : 0;
            used = used < sizeof problem.sizes ? used : sizeof problem.sizes - 1;
        }
    }
}

// Whether the outline of the face's code lies on whole pixels at the size set: every point a
// multiple of 64 in 26.6, unhinted. A code the face lacks, or cannot load, takes no glyph and
// is on the grid.
bool on_pixel_grid(FT_ULong code)
{
    FT_UInt index = FT_Get_Char_Index(now.face, code);
    if (index == 0 || FT_Load_Glyph(now.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        now.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return true;
    }
    constexpr FT_Pos pixel = 64;
    const FT_Outline& outline = now.face->glyph->outline;
    for (int p = 0; p < outline.n_points; ++p) {
        if (outline.points[p].x % pixel != 0 || outline.points[p].y % pixel != 0) {
            return false;
        }
    }
    return true;
}

// Whether every glyph the request takes (the codes 00h..FFh and its characters) lies on whole
// pixels at the given size; the face's size is left set to it.
bool on_pixel_grid_at(int size, const font_request& request)
{
    if (FT_Set_Pixel_Sizes(now.face, 0, static_cast<FT_UInt>(size)) != 0) {
        return false;
    }
    for (int code = 0; code < font_glyph_count; ++code) {
        if (!on_pixel_grid(static_cast<FT_ULong>(code))) {
            return false;
        }
    }
    for (int i = 0; i < request.character_count; ++i) {
        if (!on_pixel_grid(request.characters[i])) {
            return false;
        }
    }
    return true;
}

// The sizes of 1 to 32 pixels at which the outlines lie on whole pixels, listed as strikes
// are, with the width of the glyphs there; false when there is none.
bool list_grid_sizes(const font_request& request, font_problem& problem)
{
    std::size_t used = 0;
    problem.sizes[0] = '\0';
    for (int size = 1; size <= max_glyph_height; ++size) {
        if (!on_pixel_grid_at(size, request)) {
            continue;
        }
        int n = std::snprintf(problem.sizes + used, sizeof problem.sizes - used, "%s%d (%d wide)",
                              used == 0 ? "" : ", ", size, strike_width());
        used += n > 0 ? static_cast<std::size_t>(n) : 0;
        used = used < sizeof problem.sizes ? used : sizeof problem.sizes - 1;
    }
    return used > 0;
}

// Takes an outline font at the size asked for when its outlines lie on whole pixels there, so
// that rendered monochrome they give the pixels they were drawn on; the face's size is set.
font_status choose_grid_size(const font_request& request, font_problem& problem)
{
    now.outline = true;
    if (request.size > 0 && request.size <= max_glyph_height && on_pixel_grid_at(request.size, request)) {
        int width = strike_width();
        if (width == cell_width) {
            return font_status::ok;
        }
        list_grid_sizes(request, problem);
        problem.found = static_cast<std::uint64_t>(width);
        problem.beside = static_cast<std::uint64_t>(request.size);
        return font_status::not_8_wide_at_size;
    }
    if (request.size > max_glyph_height) {
        problem.found = static_cast<std::uint64_t>(request.size);
        return font_status::bad_strike_height;
    }
    if (!list_grid_sizes(request, problem)) {
        return font_status::outline_only;
    }
    problem.found = static_cast<std::uint64_t>(request.size);
    return request.size == 0 ? font_status::outline_needs_size : font_status::off_pixel_grid;
}

// The strike the request asks for; -1 and the status of the refusal when there is none.
int chosen_strike(const font_request& request, font_problem& problem, font_status& status)
{
    int chosen = -1;
    for (int s = 0; s < now.strike_count; ++s) {
        bool fits = request.size == 0 || now.strikes[s].height == request.size;
        // Of two strikes of the size (two faces of a FON), the one 8 wide.
        if (fits && (chosen < 0 || (now.strikes[chosen].width != cell_width && now.strikes[s].width == cell_width))) {
            chosen = s;
        }
    }
    if (request.size == 0 && now.strike_count > 1) {
        status = font_status::choose_size;
        return -1;
    }
    if (chosen < 0) {
        problem.found = static_cast<std::uint64_t>(request.size);
        status = font_status::no_such_size;
        return -1;
    }
    const strike& taken = now.strikes[chosen];
    if (taken.width != cell_width) {
        problem.found = static_cast<std::uint64_t>(taken.width);
        problem.beside = static_cast<std::uint64_t>(taken.height);
        status = font_status::not_8_wide_at_size;
        return -1;
    }
    if (taken.height < 1 || taken.height > max_glyph_height) {
        problem.found = static_cast<std::uint64_t>(taken.height);
        status = font_status::bad_strike_height;
        return -1;
    }
    return chosen;
}

// A TrueType or OpenType font's strike: its ascent as its bitmap location table gives it (EBLC,
// or CBLC and bloc, laid out alike), matched by the strike's pixels per em; -1 when it has none.
// FreeType gives a font with outlines the outlines' ascent scaled, which is not the bitmaps'.
int sfnt_strike_ascent(int ppem)
{
    constexpr long header_bytes = 8;
    constexpr long record_bytes = 48;
    constexpr long ascender_at = 16;  // the horizontal line metrics' first byte
    constexpr long ppem_y_at = 45;
    static unsigned char table[64 * 1024];
    for (FT_ULong tag : {TTAG_EBLC, TTAG_CBLC, TTAG_bloc}) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(now.face, tag, 0, nullptr, &length) != 0 || length < header_bytes) {
            continue;
        }
        FT_ULong kept = length < sizeof table ? length : sizeof table;
        if (FT_Load_Sfnt_Table(now.face, tag, 0, table, &kept) != 0) {
            continue;
        }
        std::uint32_t sizes = static_cast<std::uint32_t>(table[4]) << 24 | static_cast<std::uint32_t>(table[5]) << 16 |
                              static_cast<std::uint32_t>(table[6]) << 8 | table[7];
        for (std::uint32_t i = 0; i < sizes; ++i) {
            long record = header_bytes + static_cast<long>(i) * record_bytes;
            if (record + record_bytes > static_cast<long>(kept)) {
                break;
            }
            if (table[record + ppem_y_at] == ppem) {
                return static_cast<signed char>(table[record + ascender_at]);
            }
        }
    }
    return -1;
}

struct cell_place {
    int height;
    int ascent;  // rows from the cell's top to the baseline
};

// Draws the loaded glyph into its cell; false when it is of another width. Pixels outside the
// cell are left out, and the glyph counted as clipped.
bool draw_glyph(const cell_place& place, unsigned char* cell, font_glyphs& out)
{
    if (advance_pixels() != cell_width) {
        ++out.other_width_glyphs;
        return false;
    }
    const FT_GlyphSlot slot = now.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph whose box has no rows of bits behind it (a BDF without its BITMAP) is blank.
    unsigned row_bytes = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bitmap.width + 7) / 8 : bitmap.width;
    if (bitmap.buffer == nullptr || bitmap.pitch < 0 || static_cast<unsigned>(bitmap.pitch) < row_bytes) {
        return true;
    }
    bool clipped = false;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                           ? ((static_cast<unsigned>(line[column / 8]) >> (7U - column % 8U)) & 1U) != 0
                           : line[column] >= 128;
            if (!ink) {
                continue;
            }
            long y = place.ascent - slot->bitmap_top + static_cast<long>(row);
            long x = slot->bitmap_left + static_cast<long>(column);
            if (y < 0 || y >= place.height || x < 0 || x >= cell_width) {
                clipped = true;
                continue;
            }
            cell[y] = static_cast<unsigned char>(cell[y] | (0x80U >> x));
        }
    }
    out.clipped_glyphs += clipped ? 1 : 0;
    return true;
}

void add_entry(font_glyphs& out, char32_t character, int glyph)
{
    if (out.unicode_count == max_unicode_entries) {
        ++out.unicode_dropped;
        return;
    }
    out.unicode[out.unicode_count++] = {character, static_cast<std::uint16_t>(glyph)};
}

bool has_entry(const font_glyphs& out, char32_t character)
{
    for (int i = 0; i < out.unicode_count; ++i) {
        if (out.unicode[i].code_point == character) {
            return true;
        }
    }
    return false;
}

// Glyph slot g of out: code g of the font's own order for g < 256, then the characters asked
// for that those lack.
void take_glyphs(const font_request& request, const cell_place& place, font_glyphs& out)
{
    auto height = static_cast<std::size_t>(place.height);
    for (int code = 0; code < font_glyph_count; ++code) {
        unsigned char* cell = out.bytes + static_cast<std::size_t>(code) * height;
        if (load_bitmap(static_cast<FT_ULong>(code)) && draw_glyph(place, cell, out) && now.unicode) {
            add_entry(out, static_cast<char32_t>(code), code);
        }
    }
    out.glyph_count = font_glyph_count;
    if (!now.unicode) {
        return;
    }
    for (int i = -1; i < request.character_count; ++i) {
        char32_t character = i < 0 ? replacement_character : request.characters[i];
        if (character < static_cast<char32_t>(font_glyph_count) || has_entry(out, character)) {
            continue;
        }
        if (out.glyph_count == max_font_glyphs) {
            ++out.unicode_dropped;
            continue;
        }
        unsigned char* cell = out.bytes + static_cast<std::size_t>(out.glyph_count) * height;
        if (load_bitmap(character) && draw_glyph(place, cell, out)) {
            add_entry(out, character, out.glyph_count);
            ++out.glyph_count;
        } else {
            std::memset(cell, 0, height);
        }
    }
}

// The glyphs of an outline font at the size set, placed in their cells by the font's ascent
// at that size, as a bitmap font's are.
font_status take_outline_glyphs(const font_request& request, font_format format, font_glyphs& out)
{
    cell_place place = {request.size, static_cast<int>((now.face->size->metrics.ascender + 32) >> 6)};
    out.format = format;
    out.height = request.size;
    out.strike_size = request.size;
    take_glyphs(request, place, out);
    return font_status::ok;
}

font_status read_face(const unsigned char* contents, long bytes, font_format format, const font_request& request,
                      font_glyphs& out)
{
    FT_Error error = open_face(contents, bytes, 0);
    if (error != 0) {
        out.problem.found = static_cast<std::uint64_t>(error);
        out.problem.beside = static_cast<std::uint64_t>(format);
        return font_status::not_a_font;
    }
    list_strikes(contents, bytes, out.problem);
    if (now.strike_count == 0 && now.face != nullptr && FT_IS_SCALABLE(now.face)) {
        font_status status = choose_grid_size(request, out.problem);
        if (status != font_status::ok) {
            return status;
        }
        return take_outline_glyphs(request, format, out);
    }
    if (now.strike_count == 0) {
        out.problem.found = 0;
        out.problem.beside = static_cast<std::uint64_t>(format);
        return font_status::not_a_font;
    }
    font_status status = font_status::ok;
    int chosen = chosen_strike(request, out.problem, status);
    if (chosen < 0) {
        return status;
    }
    const strike& taken = now.strikes[chosen];
    if ((taken.face != now.face_index || now.face == nullptr) && open_face(contents, bytes, taken.face) != 0) {
        return font_status::not_a_font;
    }
    if (now.face == nullptr || FT_Select_Size(now.face, taken.index) != 0) {
        return font_status::not_a_font;
    }
    // The baseline where the font puts it: FreeType gives a bitmap font's ascent in whole
    // pixels; a TrueType or OpenType font's strike says its own.
    int ascent = static_cast<int>((now.face->size->metrics.ascender + 32) >> 6);
    if (format == font_format::sfnt) {
        int strike_ascent = sfnt_strike_ascent(static_cast<int>((now.face->size->metrics.y_ppem)));
        ascent = strike_ascent >= 0 ? strike_ascent : ascent;
    }
    cell_place place = {taken.height, ascent};
    out.format = format;
    out.height = taken.height;
    out.strike_size = taken.height;
    take_glyphs(request, place, out);
    return font_status::ok;
}

}  // namespace

font_format freetype_format_of(const unsigned char* contents, long bytes)
{
    auto begins = [contents, bytes](const char* magic, long length) {
        return bytes >= length && std::memcmp(contents, magic, static_cast<std::size_t>(length)) == 0;
    };
    if (begins("STARTFONT ", 10)) {
        return font_format::bdf;
    }
    if (begins("\x01"
               "fcp",
               4)) {
        return font_format::pcf;
    }
    if (begins("MZ", 2)) {
        return font_format::winfnt;  // a FON: FNT resources in a Windows executable
    }
    constexpr char truetype_version[4] = {0x00, 0x01, 0x00, 0x00};
    if (begins(truetype_version, 4) || begins("OTTO", 4) || begins("true", 4) || begins("ttcf", 4)) {
        return font_format::sfnt;
    }
    // A bare FNT: version 2.00 or 3.00, then its size in bytes.
    constexpr long fnt_size_at = 2;
    if (bytes >= fnt_size_at + 4 && contents[0] == 0x00 && (contents[1] == 0x02 || contents[1] == 0x03)) {
        std::uint32_t size = static_cast<std::uint32_t>(contents[2]) | static_cast<std::uint32_t>(contents[3]) << 8 |
                             static_cast<std::uint32_t>(contents[4]) << 16 |
                             static_cast<std::uint32_t>(contents[5]) << 24;
        return size == static_cast<std::uint64_t>(bytes) ? font_format::winfnt : font_format::raw;
    }
    return font_format::raw;
}

font_status read_freetype_font(const unsigned char* contents, long bytes, font_format format,
                               const font_request& request, font_glyphs& out)
{
    arena_used = 0;
    last_block = nullptr;
    now = reading{};
    if (FT_New_Library(&arena_memory, &now.library) != 0) {
        out.problem.system_error = ENOMEM;
        return font_status::read_failed;
    }
    FT_Add_Default_Modules(now.library);
    font_status status = read_face(contents, bytes, format, request, out);
    close_face();
    static_cast<void>(FT_Done_Library(now.library));
    if (status != font_status::ok) {
        font_problem problem = out.problem;
        std::memset(out.bytes, 0, sizeof out.bytes);
        out.glyph_count = 0;
        out.height = 0;
        out.unicode_count = 0;
        out.problem = problem;
    }
    return status;
}
