// Font sheets: tables drawn and read back, one to eight side by side and of every height, also
// after netpbm has turned the picture into colour, interlaced it, or given it a palette, as a
// paint program saves it; bare grids; and pictures of no sheet's size refused with the sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "font_builders.h"
#include "font_file.h"
#include "font_sheet.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

font_glyphs font;

// Codes a 9-dot view marks as its list's.
const bool replaced_codes[256] = {false, true, true};

// The tables drawn side by side; those of views (true) are 9-dot views of them.
std::string sheet_of(const std::vector<std::string>& tables, const std::vector<int>& heights,
                     const std::vector<bool>& views = {})
{
    std::vector<sheet_table> sheet;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        bool view = t < views.size() && views[t];
        sheet.push_back({reinterpret_cast<const unsigned char*>(tables[t].data()), heights[t],
                         static_cast<long>(0x1000 * t), view ? replaced_codes : nullptr});
    }
    temp_dir dir;
    std::FILE* out = std::fopen(dir.file("sheet.png").c_str(), "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_TRUE(write_font_sheet(out, sheet.data(), static_cast<int>(sheet.size())));
    EXPECT_EQ(std::fclose(out), 0);
    return read_file(dir.file("sheet.png"));
}

font_status read_sheet(const std::string& png, int size)
{
    temp_dir dir;
    write_file(dir.file("sheet.png"), png);
    font_request request;
    request.size = size;
    return read_font_file(dir.file("sheet.png").c_str(), request, font);
}

std::string glyphs_read()
{
    return {reinterpret_cast<const char*>(font.bytes), 256U * static_cast<unsigned>(font.height)};
}

// The picture through a netpbm pipeline: png to pnm, the filters, back to png.
std::string through_netpbm(const std::string& png, const std::string& filters, const std::string& to_png)
{
    temp_dir dir;
    write_file(dir.file("in.png"), png);
    program_run run = run_program({"/bin/sh", "-c", "pngtopnm \"$1\" " + filters + " | " + to_png + " > \"$2\"", "sh",
                                   dir.file("in.png"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 0) << "netpbm is needed: " << run.err;
    return read_file(dir.file("out.png"));
}

TEST(font_sheets, EveryTableReadsBackAsItWasDrawn)
{
    for (int height = 1; height <= 32; ++height) {
        SCOPED_TRACE(height);
        std::string glyphs = glyph_table(256, height, height);
        ASSERT_EQ(read_sheet(sheet_of({glyphs}, {height}), 0), font_status::ok);
        EXPECT_EQ(font.format, font_format::png);
        EXPECT_EQ(font.height, height);
        EXPECT_EQ(glyphs_read(), glyphs);
        EXPECT_FALSE(has_unicode_table(font));
    }
    // Several side by side, as vbiosfont show draws a video BIOS's tables: each by its height.
    std::vector<int> heights = {8, 14, 16, 32, 1, 19, 2, 12};
    std::vector<std::string> tables;
    tables.reserve(heights.size());
    for (int h : heights) {
        tables.push_back(glyph_table(256, h, 100 + h));
    }
    for (std::size_t count : {3U, 8U}) {
        std::string png = sheet_of(std::vector<std::string>(tables.begin(), tables.begin() + static_cast<long>(count)),
                                   std::vector<int>(heights.begin(), heights.begin() + static_cast<long>(count)));
        for (std::size_t t = 0; t < count; ++t) {
            SCOPED_TRACE(std::to_string(count) + " tables, 8x" + std::to_string(heights[t]));
            ASSERT_EQ(read_sheet(png, heights[t]), font_status::ok);
            EXPECT_EQ(glyphs_read(), tables[t]);
        }
    }
}

TEST(font_sheets, NineDotViewsBesideTheTablesAreNoTablesToReadBack)
{
    // Each view has its table's height but other glyphs: read by height, the table comes back.
    const std::string t8 = glyph_table(256, 8, 1);
    const std::string t14 = glyph_table(256, 14, 2);
    const std::string t16 = glyph_table(256, 16, 3);
    const std::string png = sheet_of({t8, t14, glyph_table(256, 14, 4), t16, glyph_table(256, 16, 5)},
                                     {8, 14, 14, 16, 16}, {false, false, true, false, true});
    for (const auto& [height, glyphs] : {std::pair{8, t8}, std::pair{14, t14}, std::pair{16, t16}}) {
        SCOPED_TRACE(height);
        ASSERT_EQ(read_sheet(png, height), font_status::ok);
        EXPECT_EQ(glyphs_read(), glyphs);
    }
    EXPECT_EQ(read_sheet(png, 0), font_status::choose_size);
    EXPECT_EQ(std::string(font_status_text(font_status::choose_size, font)),
              "the font holds bitmaps of several sizes, so give one with --size; its sizes: 8, 14, 16");
    // One table and its view: the table is the sheet's only one.
    ASSERT_EQ(read_sheet(sheet_of({t16, glyph_table(256, 16, 6)}, {16, 16}, {false, true}), 0), font_status::ok);
    EXPECT_EQ(glyphs_read(), t16);
    // A view alone is no sheet to read a table from.
    EXPECT_EQ(read_sheet(sheet_of({t16}, {16}, {true}), 16), font_status::not_a_sheet);
}

TEST(font_sheets, APictureAsPaintProgramsSaveItReadsTheSame)
{
    const std::string glyphs = glyph_table(256, 16, 5);
    const std::string png = sheet_of({glyphs}, {16});
    struct saved_case {
        const char* what;
        std::string filters;
        std::string to_png;
    } cases[] = {
        {"colour", "| pgmtoppm white", "pnmtopng"},
        {"interlaced", "", "pnmtopng -interlace"},
        {"a palette of colours", "| pgmtoppm blue-white", "pnmtopng -force"},
        {"16 bits a channel", "| pnmdepth 65535", "pnmtopng"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(read_sheet(through_netpbm(png, c.filters, c.to_png), 16), font_status::ok);
        EXPECT_EQ(glyphs_read(), glyphs);
    }
}

TEST(font_sheets, ABareGridOfCells)
{
    // 16 x 16 cells of 8 x 14 pixels and nothing else: 128 x 224, as a paint program draws it.
    const std::string glyphs = glyph_table(256, 14, 9);
    std::string pgm = "P5 128 224 255\n";
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 128; ++x) {
            int code = (y / 14) * 16 + x / 8;
            auto row = static_cast<unsigned char>(
                glyphs[static_cast<std::size_t>(code) * 14 + static_cast<std::size_t>(y % 14)]);
            pgm += (row & (0x80U >> (x % 8))) != 0 ? '\x00' : '\xFF';
        }
    }
    temp_dir dir;
    write_file(dir.file("grid.pgm"), pgm);
    program_run run =
        run_program({"/bin/sh", "-c", "pnmtopng \"$1\" > \"$2\"", "sh", dir.file("grid.pgm"), dir.file("grid.png")});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    ASSERT_EQ(read_sheet(read_file(dir.file("grid.png")), 0), font_status::ok);
    EXPECT_EQ(font.height, 14);
    EXPECT_EQ(glyphs_read(), glyphs);
}

TEST(font_sheets, OtherPicturesAreRefusedWithTheSizesASheetHas)
{
    const std::string two = sheet_of({glyph_table(256, 8, 1), glyph_table(256, 16, 2)}, {8, 16});
    const std::string sizes_text = "330 x (102 + 32 H) pixels (358 for 8x8, 550 for 8x14, 614 for 8x16), a bare grid "
                                   "of 16 x 16 glyphs 128 x 16 H";
    std::string wrong = through_netpbm(sheet_of({glyph_table(256, 16, 3)}, {16}), "| pnmcut 0 0 330 600", "pnmtopng");
    struct refusal {
        const char* what;
        std::string png;
        int size;
        font_status status;
        std::string text;
    } cases[] = {
        {"two tables, no size", two, 0, font_status::choose_size,
         "the font holds bitmaps of several sizes, so give one with --size; its sizes: 8, 16"},
        {"two tables, a size neither has", two, 14, font_status::no_such_size,
         "the font has no bitmaps 14 pixels high; its sizes: 8, 16"},
        {"cut to another height", wrong, 16, font_status::not_a_sheet,
         "the picture is 330 x 600 pixels, not a font sheet: one table of 8xH glyphs as vbiosfont show draws it is " +
             sizes_text},
        {"cut short", two.substr(0, two.size() / 2), 8, font_status::bad_png,
         "the font file is a PNG picture that libpng cannot read: damaged or cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        font_status status = read_sheet(c.png, c.size);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(font_status_text(status, font), c.text);
        EXPECT_EQ(font.glyph_count, 0);
    }
}

}  // namespace
