// A font laid out for a code page: on Debian's console fonts against the layout worked out
// apart from the library (the iconv program, a plain reading of the font), and on small fonts
// made here for the fallback, the PC's symbols and the names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "codepage.h"
#include "codepage_expectation.h"
#include "font_file.h"

namespace {

// The upper halves of the charts of the pages that iconv does not know, row by row as the
// charts print them (FFh the no-break space). Rows B0h..DFh of these pages are 437's.
const std::string drawing_rows = "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                 "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
                                 "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀";
const std::string cp808_chart = "АБВГДЕЖЗИЙКЛМНОП"
                                "РСТУФХЦЧШЩЪЫЬЭЮЯ"
                                "абвгдежзийклмноп" +
                                drawing_rows +
                                "рстуфхцчшщъыьэюя"
                                "ЁёЄєЇїЎў°∙·√№€■\u00A0";
const std::string mazovia_chart = "ÇüéâäàąçêëèïîćÄĄ"
                                  "ĘęłôöĆûùŚÖÜ¢Ł¥śƒ"
                                  "ŹŻóÓńŃźż¿⌐¬½¼¡«»" +
                                  drawing_rows +
                                  "αßΓπΣσµτΦΘΩδ∞φε∩"
                                  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
const std::string kamenicky_chart = "ČüéďäĎŤčěĚĹÍľĺÄÁ"
                                    "ÉžŽôöÓůÚýÖÜŠĽÝŘť"
                                    "áíóúňŇŮÔšřŕŔ¼§«»" +
                                    drawing_rows +
                                    "αßΓπΣσµτΦΘΩδ∞φε∩"
                                    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

struct page_case {
    codepage page;
    const char* iconv_name;    // another of glibc's names than the library's, where it has one
    const std::string* chart;  // for a page iconv does not know: its chart, iconv_name its base
};

const page_case pages[] = {
    {codepage::cp437, "CP437", nullptr},
    {codepage::cp850, "CP850", nullptr},
    {codepage::cp852, "CP852", nullptr},
    {codepage::cp855, "CP855", nullptr},
    {codepage::cp857, "CP857", nullptr},
    {codepage::cp860, "CP860", nullptr},
    {codepage::cp861, "CP861", nullptr},
    {codepage::cp863, "CP863", nullptr},
    {codepage::cp865, "CP865", nullptr},
    {codepage::cp866, "CP866", nullptr},
    {codepage::cp869, "CP869", nullptr},
    {codepage::koi8_r, "KOI8-R", nullptr},
    {codepage::koi8_u, "KOI8-U", nullptr},
    {codepage::cp737, "CP737", nullptr},
    {codepage::cp775, "CP775", nullptr},
    {codepage::cp858, "CP858", nullptr},
    {codepage::cp862, "CP862", nullptr},
    {codepage::cp864, "CP864", nullptr},
    {codepage::cp874, "CP874", nullptr},
    {codepage::cp1125, "CP1125", nullptr},
    {codepage::mik, "MIK", nullptr},
    {codepage::cp808, "CP866", &cp808_chart},
    {codepage::mazovia, "CP437", &mazovia_chart},
    {codepage::kamenicky, "CP437", &kamenicky_chart},
};

codepage_characters characters_of_case(const page_case& c)
{
    return c.chart != nullptr ? characters_from_chart(c.iconv_name, *c.chart) : characters_from_iconv(c.iconv_name);
}

// The Cyrillic, Latin and Unicode console fonts of console-setup-linux, by name.
std::vector<std::string> debian_console_fonts()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(DEBIAN_CONSOLE_FONTS, error)) {
        std::string name = entry.path().filename().string();
        bool family = name.rfind("Cyr", 0) == 0 || name.rfind("Lat", 0) == 0 || name.rfind("Uni", 0) == 0;
        // Terminus32x16, Terminus12x6 and the like are not 8 wide.
        bool wide = std::regex_search(name, std::regex("[0-9]x[0-9]"));
        if (family && !wide && name.size() > 7 && name.compare(name.size() - 7, 7, ".psf.gz") == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(debian_console_fonts, EveryCodeShowsTheFontsGlyphForItsCharacter)
{
    const std::vector<std::string> names = debian_console_fonts();
    ASSERT_GE(names.size(), 100U) << "console-setup-linux's fonts are needed";
    std::vector<codepage_characters> characters;
    for (const auto& p : pages) {
        characters.push_back(characters_of_case(p));
        ASSERT_EQ(characters.back().error, "");
    }
    const char* reported[] = {"Lat15-VGA16.psf.gz", "CyrKoi-VGA16.psf.gz", "Uni2-VGA16.psf.gz",
                              "Lat2-Terminus16.psf.gz"};
    std::string coverage[std::size(pages)];
    std::string heading;
    static font_glyphs font;
    static unsigned char glyphs[font_glyph_count * max_glyph_height];
    static codepage_report report;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string path = std::string(DEBIAN_CONSOLE_FONTS) + "/" + name;
        console_font plain = read_console_font(path);
        ASSERT_EQ(plain.error, "");
        ASSERT_EQ(read_font_file(path.c_str(), font), font_status::ok);
        EXPECT_EQ(font.glyph_count, plain.glyph_count);
        bool report_it = std::find(std::begin(reported), std::end(reported), name) != std::end(reported);
        if (report_it) {
            char cell[32];
            static_cast<void>(std::snprintf(cell, sizeof cell, "%16s", name.substr(0, name.size() - 7).c_str()));
            heading += cell;
        }
        for (std::size_t p = 0; p < std::size(pages); ++p) {
            SCOPED_TRACE(codepage_name(pages[p].page));
            expected_layout expected = expected_codepage_layout(plain, characters[p]);
            ASSERT_EQ(map_font_to_codepage(font, pages[p].page, glyphs, report), codepage_status::ok);
            auto bytes = static_cast<std::size_t>(font_glyph_count) * static_cast<std::size_t>(font.height);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(glyphs), bytes), expected.glyphs);
            EXPECT_EQ(report.characters, expected.characters);
            EXPECT_EQ(report.missing, expected.missing);
            std::vector<int> missing_codes;
            for (int code = 0; code < font_glyph_count; ++code) {
                if (report.is_missing[code]) {
                    missing_codes.push_back(code);
                }
            }
            EXPECT_EQ(missing_codes, expected.missing_codes);
            if (report_it) {
                char cell[32];
                static_cast<void>(std::snprintf(cell, sizeof cell, "%10d / %3d", report.characters - report.missing,
                                                report.characters));
                coverage[p] += cell;
            }
        }
    }
    std::printf("characters of each code page that the font has (%zu fonts checked):\ncode page%s\n", names.size(),
                heading.c_str());
    for (std::size_t p = 0; p < std::size(pages); ++p) {
        std::printf("%-9s%s\n", codepage_name(pages[p].page), coverage[p].c_str());
    }
}

// A font made here: 1 pixel high, glyph g's one byte the low byte of g + 1, and the entries.
const font_glyphs& small_font(int glyph_count, const std::vector<unicode_entry>& entries)
{
    static font_glyphs font;
    std::memset(&font, 0, sizeof font);
    font.height = 1;
    font.glyph_count = glyph_count;
    for (int g = 0; g < glyph_count; ++g) {
        font.bytes[g] = static_cast<unsigned char>((g + 1) & 0xFF);
    }
    for (const auto& entry : entries) {
        font.unicode[font.unicode_count++] = entry;
    }
    return font;
}

// The 256 glyphs of the layout, and the report.
std::string laid_out(const font_glyphs& font, codepage page, codepage_report& report)
{
    unsigned char glyphs[font_glyph_count * max_glyph_height];
    std::memset(glyphs, 0xEE, sizeof glyphs);
    EXPECT_EQ(map_font_to_codepage(font, page, glyphs, report), codepage_status::ok);
    return {reinterpret_cast<const char*>(glyphs), static_cast<std::size_t>(font_glyph_count * font.height)};
}

TEST(codepage_layout, ACharacterTheFontLacksShowsTheReplacementGlyphOrElseTheQuestionMark)
{
    const std::vector<unicode_entry> letters = {{U'A', 10}, {U'B', 11}};
    struct fallback_case {
        const char* what;
        std::vector<unicode_entry> extra;
        codepage_fallback fallback;
        unsigned char shown;  // the byte of the glyph that C shows
        int missing;          // of CP437's 255 characters, all but A, B and perhaps ?
    } cases[] = {
        {"U+FFFD and ?", {{U'?', 20}, {0xFFFD, 21}}, codepage_fallback::replacement_glyph, 22, 252},
        {"? alone", {{U'?', 20}}, codepage_fallback::question_mark, 21, 252},
        {"neither", {}, codepage_fallback::blank, 0, 253},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unicode_entry> entries = letters;
        entries.insert(entries.end(), c.extra.begin(), c.extra.end());
        codepage_report report;
        std::string glyphs = laid_out(small_font(256, entries), codepage::cp437, report);
        EXPECT_EQ(report.fallback, c.fallback);
        EXPECT_EQ(static_cast<unsigned char>(glyphs[0x41]), 11);
        EXPECT_EQ(static_cast<unsigned char>(glyphs[0x42]), 12);
        EXPECT_EQ(static_cast<unsigned char>(glyphs[0x43]), c.shown);
        EXPECT_TRUE(report.is_missing[0x43]);
        EXPECT_EQ(report.glyph[0x43], c.shown == 0 ? -1 : c.shown - 1);
        EXPECT_EQ(report.character[0x43], U'C');
        // 00h is no character; every other code of CP437 is one, and only the font's are there.
        EXPECT_EQ(static_cast<unsigned char>(glyphs[0]), 0);
        EXPECT_EQ(report.character[0], 0U);
        EXPECT_FALSE(report.is_missing[0]);
        EXPECT_EQ(report.characters, 255);
        EXPECT_EQ(report.missing, c.missing);
    }
}

TEST(codepage_layout, ThePcSymbolsStandForTheControlCodes)
{
    // ☺ at glyph 1, ▶ (as console fonts list the PC's ►) at 2, ◄ itself at 3, ⌂ at 4; CP866's
    // А and KOI8-R's а at glyph 300 of a 512-glyph font.
    const font_glyphs& font =
        small_font(512, {{0x263A, 1}, {0x25B6, 2}, {0x25C4, 3}, {0x2302, 4}, {0x0410, 300}, {0x0430, 301}});
    for (codepage page : {codepage::cp437, codepage::cp866, codepage::koi8_r}) {
        SCOPED_TRACE(codepage_name(page));
        codepage_report report;
        std::string glyphs = laid_out(font, page, report);
        EXPECT_EQ(report.glyph[0x01], 1);
        EXPECT_EQ(report.glyph[0x10], 2);
        EXPECT_EQ(report.glyph[0x11], 3);
        EXPECT_EQ(report.glyph[0x7F], 4);
        EXPECT_EQ(report.character[0x10], 0x25BAU);
        EXPECT_EQ(report.character[0x7F], 0x2302U);
        EXPECT_FALSE(report.is_missing[0x10]);
        EXPECT_TRUE(report.is_missing[0x02]);
        EXPECT_EQ(static_cast<unsigned char>(glyphs[0x7F]), 5);
    }
    codepage_report report;
    std::string glyphs = laid_out(font, codepage::cp866, report);
    EXPECT_EQ(report.glyph[0x80], 300);
    EXPECT_EQ(static_cast<unsigned char>(glyphs[0x80]), static_cast<unsigned char>(301 & 0xFF));
    glyphs = laid_out(font, codepage::koi8_r, report);
    EXPECT_EQ(report.glyph[0xC1], 301);
}

TEST(codepage_layout, EachCodesCharacterAsTheIconvProgramConvertsItOrAsItsChartShowsIt)
{
    // What a Unicode table for a code page lists: the same characters that the layout shows.
    for (const page_case& c : pages) {
        SCOPED_TRACE(c.iconv_name);
        codepage_characters expected = characters_of_case(c);
        ASSERT_EQ(expected.error, "");
        char32_t characters[font_glyph_count];
        ASSERT_TRUE(characters_of_codepage(c.page, characters));
        for (int code = 0; code < font_glyph_count; ++code) {
            EXPECT_EQ(characters[code], expected.of_code[code]) << code;
        }
    }
    char32_t none[font_glyph_count];
    EXPECT_FALSE(characters_of_codepage(codepage::font, none));
}

TEST(codepage_layout, CodesWithoutACharacterAreBlankAndNotCounted)
{
    // CP857 leaves D5h, E7h and F2h without a character, CP869 nine codes of 80h..94h.
    codepage_report report;
    std::string glyphs = laid_out(small_font(256, {{U'?', 63}}), codepage::cp857, report);
    EXPECT_EQ(report.characters, 252);
    for (int code : {0x00, 0xD5, 0xE7, 0xF2}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(report.character[code], 0U);
        EXPECT_EQ(report.glyph[code], -1);
        EXPECT_EQ(glyphs[static_cast<std::size_t>(code)], '\0');
        EXPECT_FALSE(report.is_missing[code]);
    }
    EXPECT_EQ(report.glyph[0x3F], 63);
    EXPECT_EQ(report.missing, 251);
    laid_out(small_font(256, {{U'?', 63}}), codepage::cp869, report);
    EXPECT_EQ(report.characters, 246);
}

TEST(codepage_layout, TheFirstGlyphThatDrawsACharacterIsTaken)
{
    codepage_report report;
    laid_out(small_font(256, {{U'x', 7}, {U'x', 5}}), codepage::cp850, report);
    EXPECT_EQ(report.glyph[U'x'], 7);
}

TEST(codepage_layout, TheFontsOwnOrderNeedsNoTable)
{
    const font_glyphs& font = small_font(512, {});
    codepage_report report;
    std::string glyphs = laid_out(font, codepage::font, report);
    EXPECT_EQ(glyphs, std::string(reinterpret_cast<const char*>(font.bytes), 256));
    EXPECT_EQ(report.characters, 0);
    EXPECT_EQ(report.missing, 0);
    // Any other code page needs the table, and leaves the glyphs alone.
    unsigned char untouched[font_glyph_count];
    std::memset(untouched, 0xEE, sizeof untouched);
    EXPECT_EQ(map_font_to_codepage(font, codepage::cp437, untouched, report), codepage_status::no_unicode_table);
    EXPECT_EQ(untouched[0], 0xEE);
}

TEST(codepage_names, TakesEachNameInEachSpellingAndNothingElse)
{
    struct name_case {
        const char* name;
        bool taken;
        codepage page;
    } cases[] = {
        {"437", true, codepage::cp437},       {"cp437", true, codepage::cp437},
        {"CP866", true, codepage::cp866},     {"Cp869", true, codepage::cp869},
        {"koi8-r", true, codepage::koi8_r},   {"KOI8-U", true, codepage::koi8_u},
        {"font", true, codepage::font},       {"FONT", true, codepage::font},
        {"", false, codepage::font},          {"cp", false, codepage::font},
        {"438", false, codepage::font},       {"4370", false, codepage::font},
        {"koi8", false, codepage::font},      {"koi8r", false, codepage::font},
        {"cpfont", false, codepage::font},    {"cpkoi8-r", false, codepage::font},
        {"866 ", false, codepage::font},      {"ibm866", false, codepage::font},
        {"cp1125", true, codepage::cp1125},   {"MIK", true, codepage::mik},
        {"Mazovia", true, codepage::mazovia}, {"kamenicky", true, codepage::kamenicky},
        {"cpmik", false, codepage::font},     {"895", false, codepage::font},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\"");
        codepage page = codepage::koi8_u;
        EXPECT_EQ(parse_codepage_name(c.name, page), c.taken);
        EXPECT_EQ(page, c.taken ? c.page : codepage::koi8_u);
    }
    // Every name in the list of choices is taken, and is the page's own name.
    std::string choices = codepage_choices();
    EXPECT_EQ(choices, "437, 737, 775, 808, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865, 866, 869, 874, "
                       "1125, koi8-r, koi8-u, mik, mazovia, kamenicky or font");
    int names = 0;
    for (std::size_t at = 0; at < choices.size();) {
        std::size_t end = choices.find_first_of(", ", at);
        std::string name = choices.substr(at, end - at);
        at = end == std::string::npos ? choices.size() : choices.find_first_not_of(", ", end);
        if (name == "or") {
            continue;
        }
        SCOPED_TRACE(name);
        codepage page = codepage::font;
        ASSERT_TRUE(parse_codepage_name(name.c_str(), page));
        EXPECT_EQ(codepage_name(page), name);
        ++names;
    }
    EXPECT_EQ(names, 25);
}

}  // namespace

namespace {

TEST(codepage_layout, AFontOfAKnownCodePageIsLaidOutForAnotherThroughTheSameMapping)
{
    // A raw font laid out for 866 (glyph g's byte g), told so, then laid out for KOI8-R and
    // for 437: each code shows the 866 glyph of its character, as iconv has both pages.
    static font_glyphs font;
    font = {};
    font.height = 1;
    font.glyph_count = 256;
    for (int g = 0; g < 256; ++g) {
        font.bytes[g] = static_cast<unsigned char>(g);
    }
    ASSERT_EQ(give_font_codepage(font, codepage::cp866), codepage_status::ok);
    codepage_characters from = characters_from_iconv("CP866");
    ASSERT_EQ(from.error, "");
    for (const char* to_name : {"KOI8-R", "CP437"}) {
        SCOPED_TRACE(to_name);
        codepage_characters to = characters_from_iconv(to_name);
        ASSERT_EQ(to.error, "");
        codepage page = std::string(to_name) == "KOI8-R" ? codepage::koi8_r : codepage::cp437;
        codepage_report report;
        std::string glyphs = laid_out(font, page, report);
        int missing = 0;
        for (int code = 1; code < 256; ++code) {
            int expected = -1;
            for (int k = 255; k > 0; --k) {
                expected = from.of_code[k] == to.of_code[code] ? k : expected;
            }
            missing += expected < 0 ? 1 : 0;
            // A character 866 lacks shows the font's '?', 3Fh.
            EXPECT_EQ(static_cast<unsigned char>(glyphs[static_cast<std::size_t>(code)]),
                      expected < 0 ? 0x3F : expected)
                << code;
        }
        EXPECT_EQ(report.missing, missing);
    }
}

TEST(codepage_layout, CharactersTheFontLacksComeFromTheSecondFont)
{
    // The first font has Latin letters, the second Cyrillic ones and a Latin A of its own: laid
    // out for 866, the Cyrillic codes come from the second, A stays the first's.
    static font_glyphs first;
    static font_glyphs second;
    first = small_font(256, {{U'A', 1}, {U'B', 2}});
    second = first;
    second.unicode_count = 0;
    for (int letter = 0; letter < 32; ++letter) {
        second.unicode[second.unicode_count++] = {static_cast<char32_t>(0x410 + letter),
                                                  static_cast<std::uint16_t>(100 + letter)};
    }
    second.unicode[second.unicode_count++] = {U'A', 200};
    unsigned char glyphs[font_glyph_count];
    codepage_report report;
    ASSERT_EQ(map_font_to_codepage(first, codepage::cp866, glyphs, report), codepage_status::ok);
    int missing = report.missing;
    EXPECT_EQ(fill_missing_from(second, glyphs, report), 32);
    EXPECT_EQ(report.missing, missing - 32);
    EXPECT_EQ(report.filled, 32);
    for (int code = 0x80; code < 0xA0; ++code) {
        EXPECT_TRUE(report.is_filled[code]);
        EXPECT_FALSE(report.is_missing[code]);
        EXPECT_EQ(glyphs[code], 100 + (code - 0x80) + 1);  // small_font's glyph g holds g + 1
    }
    EXPECT_EQ(glyphs[U'A'], 2);
    EXPECT_FALSE(report.is_filled[U'A']);
    EXPECT_TRUE(report.is_missing[U'C']);
}

}  // namespace
