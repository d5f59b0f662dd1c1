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

// A PSF2 table of 20 characters for each of 256 glyphs: more than the reader keeps.
std::string crowded_psf2()
{
    std::map<int, std::string> entries;
    for (int g = 0; g < 256; ++g) {
        for (int i = 0; i < 20; ++i) {
            char32_t c = 0x4E00 + static_cast<char32_t>(g * 20 + i);  // three UTF-8 bytes
            entries[g] += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (c & 0x3F))};
        }
    }
    return psf2_font(256, 1, entries);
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

TEST(unicode_table, KeepsAsManyCharactersAsItHasRoomFor)
{
    temp_dir dir;
    write_file(dir.file("font"), crowded_psf2());
    static font_glyphs font;
    ASSERT_EQ(read_font_file(dir.file("font").c_str(), font), font_status::ok);
    EXPECT_EQ(font.unicode_count, max_unicode_entries);
    EXPECT_EQ(font.unicode_dropped, 256 * 20 - max_unicode_entries);
    EXPECT_EQ(glyph_of(font, 0x4E00 + max_unicode_entries - 1), (max_unicode_entries - 1) / 20);
    EXPECT_EQ(glyph_of(font, 0x4E00 + max_unicode_entries), -1);
}

}  // namespace
