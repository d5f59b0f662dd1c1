// Lays out a console font's glyphs for a PC code page: each code 00h..FFh gets the font's glyph
// for the character that the code stands for in the code page, as the font's Unicode table
// tells. The characters of the codes come from the system's iconv, but for the PC's symbols at
// 01h..1Fh and 7Fh, which iconv gives as control characters.
#pragma once

#include "font_file.h"

enum class codepage {
    font,  // the font's own order: its first 256 glyphs as they are
    cp437,
    cp850,
    cp852,
    cp855,
    cp857,
    cp860,
    cp861,
    cp863,
    cp865,
    cp866,
    cp869,
    koi8_r,
    koi8_u,
    cp737,      // Greek
    cp775,      // Baltic
    cp808,      // 866 with the euro sign at FDh
    cp858,      // 850 with the euro sign at D5h
    cp862,      // Hebrew
    cp864,      // Arabic
    cp874,      // Thai
    cp1125,     // Ukrainian
    mik,        // Bulgarian
    mazovia,    // Polish, 437's drawing characters kept
    kamenicky,  // Czech and Slovak, 437's drawing characters kept
};

// Takes "437" or "cp437" (in any case) and the like, "koi8-r", "koi8-u", "mik", "mazovia",
// "kamenicky" and "font"; false for any other name.
bool parse_codepage_name(const char* name, codepage& out);

// The numbers a DOS code page file gives the page's fonts: the page's own (866), and another
// it goes by (Kamenicky 895 and 867, Mazovia 667 and 790, KOI8-R 878); 0 for none.
void codepage_numbers(codepage page, int (&numbers)[2]);

// The page of such a number; false for a number of no page this library knows.
bool codepage_of_number(int number, codepage& out);

// The code page's short name: "437", "koi8-r", "font".
const char* codepage_name(codepage page);

// True for a name that parse_codepage_name takes.
bool is_codepage_name(const char* name);

// Every short name, for a message: "437, 737, 775, ..., kamenicky or font".
const char* codepage_choices();

// The same for --help, with what each is when it is not plain: "437 (the default), 850, ...,
// koi8-u, or font (its own order)".
const char* codepage_help_list();

// The character that each code 00h..FFh stands for in the code page, as the glyphs laid out
// for it show them: iconv's (for 808, Mazovia and Kamenicky those of the page they were made
// from, with the codes they changed from a table of this library's), and the PC's symbols for
// the control codes; 0 for 00h and for a code without a character. False for codepage::font,
// and when iconv cannot convert.
bool characters_of_codepage(codepage page, char32_t (&characters)[font_glyph_count]);

// A request for a font that holds more glyphs than are kept (a BDF of thousands): the glyphs
// for the code page's characters, at the size given (0: the font's only one), and of a DOS code
// page file the page's fonts. The characters are written into characters, which the request
// points into; none for codepage::font.
// The characters are the page's, and the code points that fonts list two of the PC's symbols
// under in their place.
constexpr int request_characters = font_glyph_count + 2;
font_request codepage_request(codepage page, int size, char32_t (&characters)[request_characters]);

enum class codepage_status {
    ok,
    no_unicode_table,  // the font does not say which characters its glyphs draw
    no_conversion,     // the system's iconv cannot convert from the code page
};

// What a code shows when the font lacks its character: what the Linux console shows for a
// character its font lacks, so the PC's screen shows what the user's console shows.
enum class codepage_fallback {
    replacement_glyph,  // the font's glyph for U+FFFD
    question_mark,      // the font's '?'
    blank,              // the font has neither
};

// What the missing characters show, for a message such as "(shown as the font's replacement
// glyph)": "the font's replacement glyph", "?" or "blanks".
const char* codepage_fallback_text(codepage_fallback fallback);

struct codepage_report {
    int characters;                        // codes 01h..FFh that stand for a character in the code page
    int missing;                           // of them, those whose character the font has no glyph for
    codepage_fallback fallback;            // what the missing ones show
    char32_t character[font_glyph_count];  // each code's character; 0 for 00h and codes with none
    int glyph[font_glyph_count];           // the font's glyph that each code shows; -1: blank
    bool is_missing[font_glyph_count];     // the code's character is not in the font
    int filled;                            // codes whose glyph came from a second font
    bool is_filled[font_glyph_count];      // glyph[code] is then the second font's
};

// Writes the 256 glyphs (256 x font.height bytes) for the code page into glyphs, and what was
// done into report. 00h, and a code that the code page leaves without a character, is blank.
// With codepage::font the first 256 glyphs are copied, and the report counts no characters.
// On a status other than ok nothing is written.
codepage_status map_font_to_codepage(const font_glyphs& font, codepage page, unsigned char* glyphs,
                                     codepage_report& report);

// Gives a font without a Unicode table (raw glyphs, a sheet, a Windows FNT in the PC's set) the
// table of the code page its glyphs are laid out for: glyph c draws the character of code c.
// From then on the font is laid out for another page through the same mapping as a console
// font. no_conversion when iconv cannot convert from the page; nothing is changed then.
codepage_status give_font_codepage(font_glyphs& font, codepage page);

// After map_font_to_codepage: each code whose character the font lacks takes the glyph that
// second (a font of the same height, with a Unicode table) has for it. The count filled.
int fill_missing_from(const font_glyphs& second, unsigned char* glyphs, codepage_report& report);
