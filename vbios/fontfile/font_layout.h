// The one step from a font file to the 256 glyphs that a ROM or a video BIOS table holds, as
// mkfontrom and vbiosfont both take it: the font read, the code page chosen (the one named, or
// the PC's own for a font that says which characters it draws, its own order for one that does
// not), its glyphs laid out for it; and the texts that say how it went, one family for both.
#pragma once

#include "codepage.h"
#include "command_line.h"
#include "font_file.h"

struct font_layout {
    font_glyphs font;  // as read
    codepage page;     // what the glyphs were laid out for; codepage::font: their own order
    bool page_named;   // the page was asked for, not chosen for the font
    unsigned char glyphs[font_glyph_count * max_glyph_height];  // code by code, font.height bytes each
    codepage_report report;
    font_status read;                     // how the read went
    char32_t wanted[request_characters];  // the characters a bitmap font's glyphs are kept for
    const char* fill_name;                // the second font's name, or none
    font_status fill_read;                // how its read went
    int fill_height;
    bool list_every_missing;  // the text names every missing character, not only a few
};

// What the step is asked for.
struct layout_request {
    bool page_named = false;          // page was asked for; else the default for the font
    codepage page = codepage::cp437;  // the code page asked for
    int size = 0;                     // the strike's height of a bitmap font; 0: its only one
    // The page that a font without a Unicode table (raw glyphs, a sheet) is laid out in.
    bool font_page_named = false;
    codepage font_page = codepage::cp437;
    const char* fill_from = nullptr;  // a second font for the characters the first lacks
    // Of several fonts of different heights and one second font: only that height's is filled.
    bool fill_its_height_only = false;
    bool list_every_missing = false;
};

enum class layout_status {
    ok,
    bad_font,          // the file is no font the reader takes (read says why)
    no_unicode_table,  // a code page was named for a font that does not say what its glyphs draw
    no_conversion,     // the system's iconv cannot convert from the code page
    has_own_table,     // a page was told for a font that says itself what its glyphs draw
    fill_bad_font,     // the second font is no font the reader takes (fill_read says why)
    fill_no_table,     // the second font does not say what its glyphs draw
    fill_other_height,
    fill_own_order,  // a second font for a font laid out in its own order, where nothing lacks
};

// The options of the step, as mkfontrom's and vbiosfont's tables give them (the verbs they are
// for set by the program), and the request their values on a command line make.
bool is_strike_size(const char* text);  // 1 to 32
inline constexpr option_row size_row = {
    .name = "--size",
    .value_name = "N",
    .value_what = "a size",
    .accepts = is_strike_size,
    .value_hint = "give the height of the font's bitmaps in pixels, 1 to 32",
    .help = "of a bitmap font that holds several (BDF, PCF, OTB, TTF, FON) or a code page file: the bitmaps N "
            "pixels high; of an outline font drawn on a pixel grid: its size in pixels"};
inline constexpr option_row font_codepage_row = {
    .name = "--font-codepage",
    .value_name = "CP",
    .value_what = "a code page",
    .accepts = is_codepage_name,
    .choices = codepage_choices,
    .help = "the code page that a font without a Unicode table (raw glyphs, a PNG sheet, a Windows FNT) is laid "
            "out in, so that --codepage can lay it out for another"};
inline constexpr option_row fill_from_row = {.name = "--fill-from",
                                             .value_name = "FONT",
                                             .help =
                                                 "takes each character the font lacks from this font of its height"};
inline constexpr option_row missing_row = {.name = "--missing",
                                           .help = "lists every character of the code page that the font lacks"};
layout_request layout_request_of(const command_line& line);

// The layout of a font when no code page is named: code page 437, the PC's own, for a font that
// says which characters it draws (a Unicode table); the font's own order for one that does not.
codepage default_codepage(const font_glyphs& font);

// Reads the font at path (of a font of more glyphs than are kept, those of the code page's
// characters; of a DOS code page file, the page asked for) and lays it out for the page asked
// for, else for the default (a code page file's fonts: their page). A font without a Unicode
// table is given that of the page it is told to be in; the characters it lacks come from the
// second font when one is given. Nothing of out but read and font is meaningful unless the
// result is ok.
layout_status lay_out_font(const char* path, const layout_request& request, font_layout& out);

// The refusal's line for a status other than ok, with its line end: "font.psf: the font's glyphs
// are 9 pixels wide; 8 are needed". swapped_hint is said after the reason when the "font" is an
// option ROM, the names most likely swapped: "the font comes first, then the ROM to make: ...".
// The text stays until the next call.
const char* layout_refusal_text(layout_status status, const font_layout& layout, const char* font_name,
                                const char* swapped_hint);

// How the glyphs were laid out, without a line end, for a line of its own ("Glyphs " before it)
// or the end of another: "laid out for code page 866: all 255 characters are in the font",
// "laid out for code page 437: 3 of 255 characters are not in the font (shown as ?): 9Eh U+20A7,
// ...", "in the font's own order: it has no Unicode table". The text stays until the next call.
const char* layout_text(const font_layout& layout);
