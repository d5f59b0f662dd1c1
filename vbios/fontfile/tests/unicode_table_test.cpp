// The Unicode table of PSF1 and PSF2 fonts, written here byte for byte: which characters the
// reader keeps for which glyph, and what it leaves out.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "font_builders.h"
#include "font_file.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

// A PSF1 font of glyphs 1 pixel high (512 with mode bit 0), then for each glyph its 16-bit
// values from entries, then FFFFh.
std::string psf1_font(int mode, const std::map<int, std::vector<unsigned>>& entries)
{
    std::size_t count = (mode & psf1_mode_512) != 0 ? 512 : 256;
    std::string font = psf1_of(mode & psf1_mode_512, 1, std::string(count, '\x55'));
    font[2] = static_cast<char>(mode);
    for (std::size_t g = 0; g < count; ++g) {
        auto entry = entries.find(static_cast<int>(g));
        for (unsigned value : entry == entries.end() ? std::vector<unsigned>{} : entry->second) {
            font += {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
        }
        font += "\xFF\xFF";
    }
    return font;
}

// A PSF2 font of count glyphs 1 pixel high, then with flag 1 for each glyph its bytes from
// entries (UTF-8, FEh before a sequence), then FFh.
std::string psf2_font(std::uint32_t count, std::uint32_t flags, const std::map<int, std::string>& entries)
{
    std::string font = psf2_of({.count = count, .glyph_bytes = 1, .height = 1}, std::string(count, '\x55'));
    font[12] = static_cast<char>(flags);  // the flags' low byte: 1, a table follows the glyphs
    for (std::uint32_t g = 0; g < count; ++g) {
        auto entry = entries.find(static_cast<int>(g));
        font += (entry == entries.end() ? "" : entry->second) + "\xFF";
    }
    return font;
}

using kept = std::vector<std::pair<char32_t, int>>;

struct table_case {
    const char* what;
    std::string font;
    kept entries;  // in the table's order
    long dropped;
};

// The character in UTF-8.
std::string utf8(char32_t c)
{
    auto byte = [](char32_t b) { return static_cast<char>(b); };
    if (c < 0x80) {
        return {byte(c)};
    }
    if (c < 0x800) {
        return {byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))};
    }
    if (c < 0x10000) {
        return {byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))};
    }
    return {byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)),
            byte(0x80 | (c & 0x3F))};
}

// A PSF2 font of count glyphs whose table gives glyph g the characters from
// 10000h + g x per_glyph on, per_glyph of them (one fewer for the last glyph when short).
std::string crowded_psf2(std::uint32_t count, std::uint32_t per_glyph, bool short_last)
{
    std::map<int, std::string> entries;
    for (std::uint32_t g = 0; g < count; ++g) {
        std::uint32_t n = short_last && g + 1 == count ? per_glyph - 1 : per_glyph;
        for (std::uint32_t i = 0; i < n; ++i) {
            entries[static_cast<int>(g)] += utf8(0x10000 + g * per_glyph + i);
        }
    }
    return psf2_font(count, 1, entries);
}

const std::map<int, std::vector<unsigned>> psf1_entries = {
    {0, {0x41}},
    {1, {0x42, 0x392}},                               // two characters
    {2, {0x43, 0xFFFE, 0x45, 0x301}},                 // a character, then a sequence
    {3, {0xFFFE, 0x41, 0x300, 0xFFFE, 0x42, 0x300}},  // two sequences only
    {4, {0xD800}},                                    // half of a surrogate pair: no character
    {5, {0x44}},
};
const kept psf1_kept = {{U'A', 0}, {U'B', 1}, {0x392, 1}, {U'C', 2}, {U'D', 5}};

const table_case table_cases[] = {
    {"PSF1 with a table", psf1_font(2, psf1_entries), psf1_kept, 0},
    {"PSF1 with a table of sequences", psf1_font(6, psf1_entries), psf1_kept, 0},
    {"PSF1 whose mode says sequences alone", psf1_font(4, psf1_entries), psf1_kept, 0},
    {"PSF1 of 512 glyphs", psf1_font(3, {{300, {0x410}}, {511, {0x44F}}}), {{0x410, 300}, {0x44F, 511}}, 0},
    {"PSF1 without a table, bytes after its glyphs", psf1_font(0, psf1_entries), {}, 0},
    {"PSF2 with UTF-8 of every length",
     psf2_font(256, 1,
               {{0, "A"},
                {1, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},  // é € 😀
                {2, "e\xFE"
                    "e\xCC\x81"},  // e, then a sequence
                {3, "\xC3"},       // cut before its end
                {4, "\x80x"},      // a stray continuation byte
                // C0 81 and E0 80 80 are long forms of U+0001 and U+0000, F4 90 80 80 is past
                // U+10FFFF, ED A0 80 is half a surrogate pair.
                {5, "\xC0\x81\xE0\x80\x80\xF4\x90\x80\x80\xED\xA0\x80y"}}),
     {{U'A', 0}, {0xE9, 1}, {0x20AC, 1}, {0x1F600, 1}, {U'e', 2}, {U'x', 4}, {U'y', 5}},
     0},
    {"PSF2 of 600 glyphs",
     psf2_font(600, 1, {{10, "Q"}, {511, "R"}, {512, "S"}, {599, "T"}}),
     {{U'Q', 10}, {U'R', 511}},
     2},
    {"PSF2 without a table, bytes after its glyphs", psf2_font(256, 0, {{0, "A"}}), {}, 0},
};

TEST(unicode_table, KeepsEachGlyphsCharactersButSequencesAndWhatIsNoCharacter)
{
    temp_dir dir;
    for (const auto& c : table_cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.file("font"), c.font);
        static font_glyphs font;
        ASSERT_EQ(read_font_file(dir.file("font").c_str(), font), font_status::ok);
        kept entries;
        for (int i = 0; i < font.unicode_count; ++i) {
            entries.emplace_back(font.unicode[i].code_point, font.unicode[i].glyph);
        }
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(font.unicode_dropped, c.dropped);
        EXPECT_EQ(has_unicode_table(font), !c.entries.empty());
        for (const auto& [character, glyph] : c.entries) {
            EXPECT_EQ(glyph_of(font, character), glyph);
        }
        EXPECT_EQ(glyph_of(font, U'Z'), -1);
    }
}

// Every character up to what the console's map takes, and a refusal with the numbers past it:
// never a table cut where it happens to end.
TEST(unicode_table, KeepsWhatTheConsoleTakesAndRefusesMore)
{
    temp_dir dir;
    struct crowded_case {
        const char* what;
        std::string font;
        font_status status;
        std::uint64_t characters;  // the table's characters for the kept glyphs
    } cases[] = {
        {"256 glyphs of 256 characters, one fewer for the last", crowded_psf2(256, 256, true), font_status::ok, 65535},
        {"256 glyphs of 256 characters", crowded_psf2(256, 256, false), font_status::table_too_large, 65536},
        {"512 glyphs of 200 characters", crowded_psf2(512, 200, false), font_status::table_too_large, 102400},
        // Those for glyphs past the 512 kept are left out and counted apart.
        {"600 glyphs of 127 characters", crowded_psf2(600, 127, false), font_status::ok, 512 * 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.file("font"), c.font);
        static font_glyphs font;
        ASSERT_EQ(read_font_file(dir.file("font").c_str(), font), c.status);
        if (c.status != font_status::ok) {
            EXPECT_EQ(font.unicode_count, 0);
            EXPECT_EQ(std::string(font_status_text(c.status, font)),
                      "the font's Unicode table gives its glyphs " + std::to_string(c.characters) +
                          " characters; the Linux console takes at most 65535");
            continue;
        }
        EXPECT_EQ(font.unicode_count, static_cast<int>(c.characters));
        EXPECT_EQ(glyph_of(font, 0x10000 + static_cast<char32_t>(c.characters) - 1),
                  font.unicode[c.characters - 1].glyph);
        EXPECT_EQ(font.unicode_dropped, font.file_glyphs > 512 ? (font.file_glyphs - 512) * 127 : 0);
    }
}

}  // namespace
