#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int glyph_rows = 16;
constexpr std::size_t font_bytes = 4096;

std::string glyph(const std::string& font, int code)
{
    return font.substr(static_cast<std::size_t>(code) * glyph_rows, glyph_rows);
}

bool is_blank(const std::string& picture)
{
    return picture.find_first_not_of('\0') == std::string::npos;
}

program_options in_folder(const temp_dir& dir)
{
    program_options options;
    options.working_dir = dir.path();
    return options;
}

TEST(MakeFont, WritesTheFontTheBuildShips)
{
    temp_dir dir;
    program_run run = run_program({MAKE_FONT_PROGRAM, "font.bin"}, in_folder(dir));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, "");
    std::string font = read_file(dir.file("font.bin"));
    EXPECT_EQ(font.size(), font_bytes);
    EXPECT_EQ(font, read_file(GLYZ_SAMPLE_FONT));
}

TEST(MakeFont, RefusesACallWithoutExactlyOneOutfile)
{
    const std::vector<std::vector<std::string>> calls = {
        {MAKE_FONT_PROGRAM},
        {MAKE_FONT_PROGRAM, "a.bin", "b.bin"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.size());
        temp_dir dir;
        program_run run = run_program(call, in_folder(dir));
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, "usage: make_font <outfile>\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(folder_entries(dir.path()).size(), 0U);
    }
}

TEST(MakeFont, ReportsAnOutfileItCannotCreate)
{
    temp_dir dir;
    std::string path = dir.file("missing/font.bin");
    program_run run = run_program({MAKE_FONT_PROGRAM, path});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, "make_font: cannot write " + path + "\n");
    EXPECT_EQ(folder_entries(dir.path()).size(), 0U);
}

class SampleFont : public ::testing::Test {
protected:
    std::string font = read_file(GLYZ_SAMPLE_FONT);
};

TEST_F(SampleFont, DrawsEveryLetterAndLeavesTheSpacesBlank)
{
    ASSERT_EQ(font.size(), font_bytes);
    for (int code : {0x00, 0x20, 0xFF}) {
        EXPECT_TRUE(is_blank(glyph(font, code))) << code;
    }
    std::vector<int> drawn;
    for (int code = 0x21; code <= 0x7E; ++code) {
        drawn.push_back(code);
    }
    for (int code = 0x80; code <= 0xAF; ++code) {
        drawn.push_back(code);
    }
    for (int code = 0xE0; code <= 0xF1; ++code) {
        drawn.push_back(code);
    }
    for (int code : drawn) {
        EXPECT_FALSE(is_blank(glyph(font, code))) << code;
    }
}

// Cyrillic letters share the picture of their Latin twin, and no other two letters look alike.
TEST_F(SampleFont, GivesTwinLettersOnePicture)
{
    const std::vector<std::pair<int, char>> twins = {
        {0x80, 'A'}, {0x82, 'B'}, {0x85, 'E'}, {0x8A, 'K'}, {0x8C, 'M'}, {0x8D, 'H'},
        {0x8E, 'O'}, {0x90, 'P'}, {0x91, 'C'}, {0x92, 'T'}, {0x95, 'X'}, {0xA0, 'a'},
        {0xA5, 'e'}, {0xAE, 'o'}, {0xE0, 'p'}, {0xE1, 'c'}, {0xE3, 'y'}, {0xE5, 'x'},
    };
    std::vector<int> letters;
    for (int code = 0x21; code <= 0x7E; ++code) {
        letters.push_back(code);
    }
    for (int code = 0x80; code <= 0xAF; ++code) {
        letters.push_back(code);
    }
    for (int code = 0xE0; code <= 0xF7; ++code) {
        letters.push_back(code);
    }
    std::vector<std::pair<int, char>> alike;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (glyph(font, letters[i]) == glyph(font, letters[j])) {
                alike.emplace_back(letters[i], static_cast<char>(letters[j]));
            }
        }
    }
    EXPECT_EQ(alike, twins);
}

// Lines leave the cell at the centre column 3 and the centre row 7 (double: one pixel either
// side), so that neighbouring box characters join up.
TEST_F(SampleFont, DrawsBoxCharactersThatJoin)
{
    struct box_case {
        int code;
        std::array<unsigned char, glyph_rows> rows;
    };
    const box_case cases[] = {
        {0xB3,
         {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,  // │
          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}},
        {0xC5,
         {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xFF,  // ┼
          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}},
        {0xC9,
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x20,  // ╔
          0x2F, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28}},
        {0xCE,
         {0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0xEF, 0x00,  // ╬
          0xEF, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28}},
        {0xD4,
         {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F, 0x10,  // ╘
          0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0xDB,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // █
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const box_case& c : cases) {
        EXPECT_EQ(glyph(font, c.code), std::string(c.rows.begin(), c.rows.end())) << c.code;
    }
}

}  // namespace
