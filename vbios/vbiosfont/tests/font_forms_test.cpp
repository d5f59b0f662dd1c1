// vbiosfont with the fonts in the forms people hold them, run as a user runs it: a PNG sheet
// from show or get --png put back gives the image byte for byte; get --raw writes the table's
// bytes; a DOS code page file fills every table of a
// height it holds, or the one --size names; --fill-from and --missing on put.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap_builders.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

const std::string stdvga = "/usr/share/seabios/vgabios-stdvga.bin";
// Where stdvga keeps its tables.
constexpr long table_8 = 0x91C0;
constexpr long table_14 = 0x83C0;
constexpr long table_16 = 0x73C0;

program_run vbiosfont(const temp_dir& dir, const std::vector<std::string>& arguments)
{
    return run_in(dir.path(), VBIOSFONT_PROGRAM, arguments);
}

// The image with the tables' bytes changed, and its last byte set so that it sums to 0.
std::string with_tables(std::string image, const std::vector<std::pair<long, std::string>>& tables)
{
    for (const auto& [offset, glyphs] : tables) {
        image.replace(static_cast<std::size_t>(offset), glyphs.size(), glyphs);
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < image.size(); ++i) {
        sum += static_cast<unsigned char>(image[i]);
    }
    image.back() = static_cast<char>((256 - sum % 256) % 256);
    return image;
}

TEST(VbiosfontSheets, ShowAndGetPngPutBackGiveTheImageByteForByte)
{
    temp_dir dir;
    const std::string image = read_file(stdvga);
    ASSERT_EQ(vbiosfont(dir, {"show", stdvga, "tables.png"}).exit_status, 0);
    ASSERT_EQ(vbiosfont(dir, {"get", "--png", stdvga, "16", "sheet16.png"}).exit_status, 0);
    // The three tables of show's picture, each by its height; the one of get --png.
    program_run run = vbiosfont(dir, {"put", stdvga, "from-show.rom", "tables.png"});
    EXPECT_EQ(run.exit_status, 0) << run.out;
    EXPECT_EQ(read_file(dir.file("from-show.rom")), image);
    EXPECT_EQ(run.out, "8x8 at 0x91C0: now tables.png, in the font's own order: it has no Unicode table\n"
                       "8x14 at 0x83C0: now tables.png, in the font's own order: it has no Unicode table\n"
                       "8x16 at 0x73C0: now tables.png, in the font's own order: it has no Unicode table\n"
                       "from-show.rom: 39936 bytes written; the byte at 0x9BFF is now 00h, so the image sums to 0\n");
    ASSERT_EQ(vbiosfont(dir, {"put", "--size", "14", stdvga, "only14.rom", "tables.png"}).exit_status, 0);
    EXPECT_EQ(read_file(dir.file("only14.rom")), image);
    ASSERT_EQ(vbiosfont(dir, {"put", stdvga, "from-get.rom", "sheet16.png"}).exit_status, 0);
    EXPECT_EQ(read_file(dir.file("from-get.rom")), image);
    // Another font's sheet, put in, is that font's table.
    ASSERT_EQ(vbiosfont(dir, {"put", stdvga, "other.rom", "/usr/share/consolefonts/Lat15-VGA16.psf.gz"}).exit_status,
              0);
    ASSERT_EQ(vbiosfont(dir, {"get", "--png", "other.rom", "16", "other.png"}).exit_status, 0);
    ASSERT_EQ(vbiosfont(dir, {"put", stdvga, "back.rom", "other.png"}).exit_status, 0);
    EXPECT_EQ(read_file(dir.file("back.rom")), read_file(dir.file("other.rom")));
}

TEST(VbiosfontGet, RawGlyphsAreTheTablesBytes)
{
    temp_dir dir;
    const std::string image = read_file(stdvga);
    for (auto [height, offset] : {std::pair{8, table_8}, std::pair{14, table_14}, std::pair{16, table_16}}) {
        SCOPED_TRACE(height);
        std::string name = "font.f" + std::to_string(height);
        program_run run = vbiosfont(dir, {"get", "--raw", stdvga, std::to_string(height), name});
        EXPECT_EQ(run.exit_status, 0);
        char expected[128];
        static_cast<void>(std::snprintf(expected, sizeof expected,
                                        "%s: 8x%d at 0x%04lX as raw glyphs, 256 of them, no header\n", name.c_str(),
                                        height, offset));
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(read_file(dir.file(name)),
                  image.substr(static_cast<std::size_t>(offset), 256U * static_cast<unsigned>(height)));
    }
    program_run both = vbiosfont(dir, {"get", "--raw", "--png", stdvga, "16", "x"});
    EXPECT_EQ(both.exit_status, 1);
    EXPECT_FALSE(file_exists(dir.file("x")));
}

TEST(VbiosfontPut, ACodePageFileFillsEachTableOfAHeightItHolds)
{
    temp_dir dir;
    const std::string image = read_file(stdvga);
    write_file(dir.file("ega.cpi"), cpi_of({{437, {16, 14, 8}}, {866, {16, 14, 8}}}));
    program_run run = vbiosfont(dir, {"put", "--codepage", "866", stdvga, "new.rom", "ega.cpi"});
    ASSERT_EQ(run.exit_status, 0) << run.out;
    // Laid out for the page they are drawn for, each glyph stays where the file has it; 00h is
    // no character, so its glyph is blank.
    auto laid_out = [](int height) {
        std::string glyphs = cpi_glyphs(866, height);
        return std::string(static_cast<std::size_t>(height), '\0') + glyphs.substr(static_cast<std::size_t>(height));
    };
    EXPECT_EQ(read_file(dir.file("new.rom")),
              with_tables(image, {{table_8, laid_out(8)}, {table_14, laid_out(14)}, {table_16, laid_out(16)}}));
    EXPECT_NE(run.out.find("8x14 at 0x83C0: now ega.cpi, laid out for code page 866: all 255 characters are in the "
                           "font\n"),
              std::string::npos)
        << run.out;
    // One height alone with --size; a page the file lacks is refused with what it holds.
    ASSERT_EQ(vbiosfont(dir, {"put", "--codepage", "437", "--size", "14", stdvga, "one.rom", "ega.cpi"}).exit_status,
              0);
    std::string one = read_file(dir.file("one.rom"));
    EXPECT_EQ(one.substr(table_16, 4096), image.substr(table_16, 4096));
    EXPECT_EQ(one.substr(table_14 + 14, 255 * 14), cpi_glyphs(437, 14).substr(14));
    run = vbiosfont(dir, {"put", "--codepage", "850", stdvga, "no.rom", "ega.cpi"});
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_EQ(run.out, "ega.cpi: the code page file has no screen fonts for code page 850; it holds 437 (16, 14, 8), "
                       "866 (16, 14, 8)\n");
    EXPECT_FALSE(file_exists(dir.file("no.rom")));
}

TEST(VbiosfontPut, CharactersTheFontLacksFromASecondFontAndTheWholeListOfThoseStillMissing)
{
    temp_dir dir;
    const std::string fonts = "/usr/share/consolefonts/";
    program_run run = vbiosfont(dir, {"put", "--codepage", "866", "--fill-from", fonts + "CyrKoi-VGA16.psf.gz", stdvga,
                                      "filled.rom", fonts + "Lat15-VGA16.psf.gz"});
    ASSERT_EQ(run.exit_status, 0) << run.out;
    EXPECT_NE(run.out.find("8x16 at 0x73C0: now " + fonts +
                           "Lat15-VGA16.psf.gz, laid out for code page 866: 21 of 255 characters are not in the font "
                           "(shown as the font's replacement glyph), 55 taken from " +
                           fonts + "CyrKoi-VGA16.psf.gz\n"),
              std::string::npos)
        << run.out;
    run =
        vbiosfont(dir, {"put", "--codepage", "866", "--missing", stdvga, "missing.rom", fonts + "Lat15-VGA16.psf.gz"});
    ASSERT_EQ(run.exit_status, 0);
    // All 76 listed, not only eight of them.
    std::size_t listed = 0;
    for (std::size_t at = run.out.find(" U+"); at != std::string::npos; at = run.out.find(" U+", at + 1)) {
        ++listed;
    }
    EXPECT_EQ(listed, 76U) << run.out;
    struct refusal {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"put", "--codepage", "866", "--fill-from", fonts + "CyrKoi-VGA14.psf.gz", stdvga, "x.rom",
          fonts + "Lat15-VGA16.psf.gz"},
         fonts + "CyrKoi-VGA14.psf.gz (--fill-from): the font is 8x14 and the first one 8x16; both must be of one "
                 "height\n"},
        {{"put", "--codepage", "font", "--fill-from", fonts + "CyrKoi-VGA16.psf.gz", stdvga, "x.rom",
          fonts + "Lat15-VGA16.psf.gz"},
         fonts + "CyrKoi-VGA16.psf.gz (--fill-from): the first font keeps its own order, so no character is "
                 "missing; name a code page with --codepage\n"},
        {{"put", "--font-codepage", "866", stdvga, "x.rom", fonts + "Lat15-VGA16.psf.gz"},
         fonts + "Lat15-VGA16.psf.gz: the font has a Unicode table that says what its glyphs draw; --font-codepage "
                 "is for a font without one (raw glyphs, a picture)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        run = vbiosfont(dir, c.arguments);
        EXPECT_EQ(run.exit_status, 5);
        EXPECT_EQ(run.out, c.out);
        EXPECT_FALSE(file_exists(dir.file("x.rom")));
    }
}

}  // namespace
