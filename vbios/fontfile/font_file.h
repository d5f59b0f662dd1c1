// Reads a screen font file: glyphs of 8 x H pixels, one byte a row, H = 1..32, and the Unicode
// table that says which characters each glyph draws. Contents that open an option ROM image
// (55 AA and a block count whose blocks fit in them: any ROM mkfontrom or vbiosfont makes) are
// no font, whatever their length: the ROM given where a font belongs is refused, so that the
// caller never writes over the font named in its place.
// Accepted: raw glyph bytes (256 glyphs of H bytes, nothing else in the file), PSF version 1
// and version 2 console fonts, bitmap fonts through FreeType (BDF, PCF, Windows FNT and FON,
// TrueType, OpenType and OTB fonts with bitmap strikes), and a gzip-compressed file of any of
// these (members that follow one another are one file, as gzip reads them). The format is
// told by the contents, never by the file's name.
#pragma once

#include <cstdint>

enum class font_status {
    ok,
    cannot_open,         // missing, or no permission to read it
    not_regular_file,    // a folder, a device, a FIFO: opened without blocking, never read
    read_failed,         // the system reported an error while reading
    corrupt_gzip,        // the gzip stream is damaged, cut short, or fails its check value
    gzip_trailing_data,  // bytes after the gzip stream that begin no further gzip member
    too_large,           // more than max_font_file_bytes of contents
    impossible_header,   // a PSF2 header that declares more than max_font_file_bytes
    bad_raw_size,        // no PSF magic, and the length is not 256 x H bytes, H = 1..32
    truncated_header,    // the file ends inside a PSF header
    bad_header_size,     // a PSF2 header that says it is shorter than its 32 bytes of fields
    not_8_wide,          // PSF2 glyphs wider or narrower than 8 pixels
    bad_height,          // PSF glyphs 0 or more than 32 pixels high
    bad_glyph_size,      // PSF2 bytes per glyph other than one byte a row
    too_few_glyphs,      // a PSF2 font of fewer than 256 glyphs
    truncated_glyphs,    // the file ends inside the glyph table the header declares
    truncated_table,     // the file ends inside the Unicode table the header declares
    option_rom,          // an option ROM image (55 AA, a block count that fits): names swapped?
    table_too_large,     // the Unicode table gives the kept glyphs more than max_unicode_entries characters
    not_a_font,          // begins as a format FreeType reads, and FreeType does not take it
    outline_only,        // a scalable font without bitmaps, its outlines on whole pixels at no size of 1..32
    off_pixel_grid,      // the outlines do not lie on whole pixels at the size asked for
    outline_needs_size,  // an outline font on a pixel grid, and no size asked for
    no_such_size,        // no strike of the size asked for; problem.sizes lists the font's
    choose_size,         // strikes of several sizes, and no size asked for
    not_8_wide_at_size,  // the strike's glyphs are not 8 pixels wide
    bad_strike_height,   // the strike is more than 32 pixels high
    no_such_codepage,    // a code page file without fonts for the page asked for
    choose_codepage,     // a code page file of several pages, and none asked for
    cpi_damaged,         // a code page file whose tables point outside it
    bad_png,             // a PNG file that libpng cannot read
    not_a_sheet,         // a picture of no size that a font sheet has
};

enum class font_format { raw, psf1, psf2, bdf, pcf, winfnt, sfnt, cpi, png };

// What a caller asks of a font that holds more than one of what it takes.
struct font_request {
    int size = 0;  // the strike's height in pixels; 0: the font's only one
    // Characters to keep glyphs for beyond the font's own order, for a font of more glyphs
    // than are kept (the characters of the code page it will be laid out for).
    const char32_t* characters = nullptr;
    int character_count = 0;
    // Of a DOS code page file: the page's number (866), and another it goes by (Kamenicky is
    // 895 and 867); 0: none.
    int cpi_codepages[2] = {0, 0};
};

constexpr int font_glyph_count = 256;  // the glyphs of codes 00h..FFh
// The heights of the video BIOS's own fonts, which its mode sets load: 8x8, 8x14 and 8x16.
constexpr int bios_font_heights[] = {8, 14, 16};
// Glyphs kept: the Linux console's most and PSF1's largest, 16 KB of 8x32 glyphs. Of a PSF2
// font of more, the first 512 are kept and the table's entries for the others are not.
constexpr int max_font_glyphs = 512;
constexpr int max_glyph_height = 32;
// Characters kept from a Unicode table: as many as the Linux console's Unicode map takes
// (PIO_UNIMAP counts its entries in an unsigned short); a table that gives the kept glyphs
// more is refused. Debian's console fonts list at most 893.
constexpr int max_unicode_entries = 65535;
// Contents past this are refused, so that a small gzip file cannot make a reader inflate for
// minutes; a PSF2 font of 65536 8x32 glyphs with its Unicode table stays far below it.
constexpr long max_font_file_bytes = 16L * 1024 * 1024;

// One character a glyph draws. Sequences (a character with combining ones) are not kept.
struct unicode_entry {
    char32_t code_point;
    std::uint16_t glyph;  // below glyph_count
};

// What a refusal found in the file, for its message.
struct font_problem {
    int system_error;  // errno of a failed open or read; 0 otherwise
    // The numbers the file gave, as the status's text shows them: the width, the height, the
    // glyph count, the header size, the length, or the offset of stray bytes; and beside them
    // the height, or the glyphs or bytes declared.
    std::uint64_t found;
    std::uint64_t beside;
    // A bitmap font's strikes, or the sizes at which an outline font's points lie on whole
    // pixels: "12 (6 wide), 14 (8 wide), 16 (8 wide)"
    char sizes[256];
};

struct font_glyphs {
    // Glyph g's rows, top row first, at bytes[g * height .. g * height + height); bit 7 is the
    // leftmost pixel. Bytes past glyph_count x height are 0.
    unsigned char bytes[max_font_glyphs * max_glyph_height];
    int height;          // 1..32; 0 when the font was refused
    int glyph_count;     // glyphs kept in bytes: 256 to max_font_glyphs; 0 when refused
    long file_glyphs;    // glyphs the file holds: glyph_count, or more past max_font_glyphs
    font_format format;  // what the contents were
    bool compressed;     // the file was gzip-compressed
    // The Unicode table in its order, entries for kept glyphs only; a raw font has none.
    int unicode_count;
    long unicode_dropped;  // entries left out: those for glyphs not kept
    unicode_entry unicode[max_unicode_entries];
    // Of a bitmap font's strike: its height in pixels, the glyphs taken that had pixels outside
    // the 8 x H cell (left out), and the glyphs of another width, not taken.
    int strike_size;
    int file_codepage;  // a DOS code page file's page that the glyphs are of
    int clipped_glyphs;
    int other_width_glyphs;
    font_problem problem;
};

// True for a height of the video BIOS's own fonts.
constexpr bool is_bios_font_height(long height)
{
    return height == bios_font_heights[0] || height == bios_font_heights[1] || height == bios_font_heights[2];
}

// True when the font says which character at least one of its glyphs draws.
inline bool has_unicode_table(const font_glyphs& font)
{
    return font.unicode_count > 0;
}

// The first glyph that draws the character, or -1 when no glyph does.
int glyph_of(const font_glyphs& font, char32_t code_point);

// Reads the font file at path into out: the first max_font_glyphs glyphs and their Unicode
// table. The whole file is read, so that damage anywhere in a gzip stream is found. On a
// refusal out holds no glyphs, and out.problem what was found.
font_status read_font_file(const char* path, font_glyphs& out);
font_status read_font_file(const char* path, const font_request& request, font_glyphs& out);

// The format's name for a message: "raw glyphs", "PSF1", "BDF", ...
const char* font_format_name(font_format format);

// An English description of the status with the numbers of the font's problem, without a line
// end, for a message such as "font.psf: the font's glyphs are 9 pixels wide; 8 are needed". The
// text stays until the next call.
const char* font_status_text(font_status status, const font_glyphs& font);
