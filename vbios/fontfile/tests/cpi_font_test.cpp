// DOS code page files built here, in MS-DOS's form and Windows NT's: each page and height read
// back as it was put in, the choice without a page or a height, and the refusals listing what
// the file holds.
#include <gtest/gtest.h>

#include <string>

#include "bitmap_builders.h"
#include "font_file.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

font_glyphs font;

const std::vector<cpi_page_fonts> two_pages = {{437, {16, 14, 8}}, {866, {16, 14, 8}}};

font_status read_cpi(const std::string& contents, int page, int size)
{
    temp_dir dir;
    write_file(dir.file("ega.cpi"), contents);
    font_request request;
    request.size = size;
    request.cpi_codepages[0] = page;
    return read_font_file(dir.file("ega.cpi").c_str(), request, font);
}

TEST(cpi_fonts, EachPageAndHeightAsPutInInEitherForm)
{
    for (bool nt : {false, true}) {
        SCOPED_TRACE(nt ? "FONT.NT" : "FONT");
        for (int page : {437, 866}) {
            for (int height : {8, 14, 16}) {
                SCOPED_TRACE(std::to_string(page) + " 8x" + std::to_string(height));
                ASSERT_EQ(read_cpi(cpi_of(two_pages, nt), page, height), font_status::ok)
                    << font_status_text(read_cpi(cpi_of(two_pages, nt), page, height), font);
                EXPECT_EQ(font.format, font_format::cpi);
                EXPECT_EQ(font.height, height);
                EXPECT_EQ(font.file_codepage, page);
                EXPECT_FALSE(has_unicode_table(font));
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.bytes), 256U * static_cast<unsigned>(height)),
                          cpi_glyphs(page, height));
            }
        }
    }
    // Kamenicky's fonts go by 867 as well as 895: either number asked for finds them.
    temp_dir dir;
    write_file(dir.file("kam.cpi"), cpi_of({{867, {16}}}));
    font_request request;
    request.cpi_codepages[0] = 895;
    request.cpi_codepages[1] = 867;
    EXPECT_EQ(read_font_file(dir.file("kam.cpi").c_str(), request, font), font_status::ok);
    EXPECT_EQ(font.file_codepage, 867);
}

TEST(cpi_fonts, WithoutAHeightThe16AndWithoutAPageTheOnlyOne)
{
    ASSERT_EQ(read_cpi(cpi_of({{850, {8, 14, 16}}}), 0, 0), font_status::ok);
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(font.file_codepage, 850);
    ASSERT_EQ(read_cpi(cpi_of({{850, {14}}}), 0, 0), font_status::ok);
    EXPECT_EQ(font.height, 14);
}

TEST(cpi_fonts, EachRefusalSaysWhatTheFileHolds)
{
    const std::string file = cpi_of(two_pages);
    struct refusal {
        const char* what;
        std::string contents;
        int page;
        int size;
        font_status status;
        std::string text;
    } cases[] = {
        {"a page it lacks", file, 850, 16, font_status::no_such_codepage,
         "the code page file has no screen fonts for code page 850; it holds 437 (16, 14, 8), 866 (16, 14, 8)"},
        {"no page asked for", file, 0, 16, font_status::choose_codepage,
         "the code page file holds screen fonts of several code pages, so give one with --codepage; it holds "
         "437 (16, 14, 8), 866 (16, 14, 8)"},
        {"a height it lacks", file, 866, 12, font_status::no_such_size,
         "the font has no bitmaps 12 pixels high; its sizes: 437 (16, 14, 8), 866 (16, 14, 8)"},
        {"no height asked for, and no 16", cpi_of({{437, {8, 14}}}), 437, 0, font_status::choose_size,
         "the font holds bitmaps of several sizes, so give one with --size; its sizes: 437 (8, 14)"},
        {"cut short", file.substr(0, file.size() - 100), 866, 8, font_status::cpi_damaged,
         "the code page file is damaged: its tables point at byte " + std::to_string(file.size() - 100) +
             ", outside it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        font_status status = read_cpi(c.contents, c.page, c.size);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(font_status_text(status, font), c.text);
        EXPECT_EQ(font.glyph_count, 0);
    }
}

}  // namespace
