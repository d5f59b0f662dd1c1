// What a Linux console font laid out for a code page must hold, worked out the plain way and
// apart from the library: the font's glyphs and Unicode table from `gzip -dc` and a few lines
// of parsing, and each code's character as the `iconv` program converts it.
#pragma once

#include <map>
#include <string>
#include <vector>

// The character of each code of a code page; 0 for a code without one.
struct codepage_characters {
    std::string error;  // empty when they were worked out
    char32_t of_code[256] = {};
};

// The code page that iconv calls iconv_name: 01h..1Fh and 7Fh are the PC's symbols, the rest
// what iconv converts each code to, 00h none.
codepage_characters characters_from_iconv(const std::string& iconv_name);

// A page that iconv does not know, from its chart: 00h..7Fh as characters_from_iconv gives them
// for the page it was made from, 80h..FFh the chart's 128 characters, in UTF-8.
codepage_characters characters_from_chart(const std::string& base_iconv_name, const std::string& upper_half);

struct console_font {
    std::string error;  // empty when it was read
    long height = 0;
    long glyph_count = 0;
    std::string glyphs;                 // glyph_count x height bytes
    std::map<char32_t, long> glyph_of;  // each character's first glyph
};

// A gzip-compressed PSF1 font with a Unicode table.
console_font read_console_font(const std::string& path);

struct expected_layout {
    std::string glyphs;  // 256 x height bytes: code c's glyph at c x height
    int characters = 0;  // codes with a character
    int missing = 0;     // of them, characters the font has no glyph for
    std::vector<int> missing_codes;
};

// Each code shows the first glyph whose entry lists its character (or, for the PC's two
// triangles, the triangle that console fonts list in its place); a code without a character
// a blank; a character the font lacks the glyph for U+FFFD, or else for '?', or else a blank.
expected_layout expected_codepage_layout(const console_font& font, const codepage_characters& page);
