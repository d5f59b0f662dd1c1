// The font reader on fonts built here, each as it is and gzip-compressed, and on Debian's
// console fonts against their glyphs taken out with gzip and a few lines of parsing.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "font_builders.h"
#include "font_file.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

std::string without_last(const std::string& bytes, std::size_t n)
{
    return bytes.substr(0, bytes.size() - n);
}

// Where the glyph bytes read first differ from the expected ones, followed by zeros to the end
// of the buffer; -1 when they are all equal.
long first_difference(const font_glyphs& font, const std::string& expected)
{
    for (std::size_t i = 0; i < sizeof font.bytes; ++i) {
        unsigned char want = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0;
        if (font.bytes[i] != want) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

struct accepted_case {
    const char* what;
    std::string contents;
    font_format format;
    int height;
    std::string first_glyphs;  // the first 256 glyphs
};

const accepted_case accepted_cases[] = {
    {"PSF1, 256 glyphs", psf1(0, 16), font_format::psf1, 16, glyph_table(256, 16, 1)},
    {"PSF1, 256 glyphs and a Unicode table", psf1(psf1_mode_table, 8), font_format::psf1, 8, glyph_table(256, 8, 1)},
    {"PSF1, 512 glyphs", psf1(psf1_mode_512, 14), font_format::psf1, 14, glyph_table(256, 14, 1)},
    {"PSF1, 512 glyphs and a Unicode table", psf1(psf1_mode_512 | psf1_mode_table, 16), font_format::psf1, 16,
     glyph_table(256, 16, 1)},
    {"PSF1, 1 pixel high", psf1(0, 1), font_format::psf1, 1, glyph_table(256, 1, 1)},
    {"PSF1, 32 pixels high", psf1(psf1_mode_table, 32), font_format::psf1, 32, glyph_table(256, 32, 1)},
    {"PSF1, bytes after the glyphs", psf1(0, 8) + "trailing", font_format::psf1, 8, glyph_table(256, 8, 1)},
    {"PSF2, 256 glyphs", psf2({}), font_format::psf2, 16, glyph_table(256, 16, 2)},
    {"PSF2, 256 glyphs and a Unicode table", psf2(psf2_with(&psf2_fields::flags, 1)), font_format::psf2, 16,
     glyph_table(256, 16, 2)},
    {"PSF2, 512 glyphs 8 high and a Unicode table", psf2({.flags = 1, .count = 512, .glyph_bytes = 8, .height = 8}),
     font_format::psf2, 8, glyph_table(256, 8, 2)},
    {"PSF2, 300 glyphs 14 high", psf2({.count = 300, .glyph_bytes = 14, .height = 14}), font_format::psf2, 14,
     glyph_table(256, 14, 2)},
    {"PSF2, a 64-byte header", psf2(psf2_with(&psf2_fields::header_bytes, 64)), font_format::psf2, 16,
     glyph_table(256, 16, 2)},
    {"PSF2, a 33-byte header and a Unicode table", psf2({.header_bytes = 33, .flags = 1}), font_format::psf2, 16,
     glyph_table(256, 16, 2)},
    {"PSF2, 32 pixels high", psf2({.glyph_bytes = 32, .height = 32}), font_format::psf2, 32, glyph_table(256, 32, 2)},
    {"raw, 8 high", glyph_table(256, 8, 3), font_format::raw, 8, glyph_table(256, 8, 3)},
    {"raw, 14 high", glyph_table(256, 14, 3), font_format::raw, 14, glyph_table(256, 14, 3)},
    {"raw, 16 high", glyph_table(256, 16, 3), font_format::raw, 16, glyph_table(256, 16, 3)},
    {"raw, 1 high", glyph_table(256, 1, 3), font_format::raw, 1, glyph_table(256, 1, 3)},
    {"raw, 32 high", glyph_table(256, 32, 3), font_format::raw, 32, glyph_table(256, 32, 3)},
    // The magic is tested on the contents only: half a PSF2 magic is glyph bytes.
    {"raw, starting with half a PSF2 magic", "\x72\xB5" + glyph_table(256, 8, 3).substr(2), font_format::raw, 8,
     "\x72\xB5" + glyph_table(256, 8, 3).substr(2)},
};

struct refused_case {
    const char* what;
    std::string contents;
    font_status status;
};

const refused_case refused_cases[] = {
    {"empty", "", font_status::bad_raw_size},
    {"one byte", "\x36", font_status::bad_raw_size},
    {"255 bytes", glyph_table(255, 1, 4), font_status::bad_raw_size},
    {"257 bytes", glyph_table(257, 1, 4), font_status::bad_raw_size},
    {"256 glyphs of 33 bytes", glyph_table(256, 33, 4), font_status::bad_raw_size},
    {"one byte more than 256 glyphs of 32", glyph_table(256, 32, 4) + "x", font_status::bad_raw_size},
    {"PSF1 magic and mode only", std::string("\x36\x04\x00", 3), font_status::truncated_header},
    {"PSF1 0 pixels high", std::string("\x36\x04\x00\x00", 4) + glyph_table(256, 1, 4), font_status::bad_height},
    {"PSF1 33 pixels high", std::string("\x36\x04\x00\x21", 4) + glyph_table(256, 33, 4), font_status::bad_height},
    {"PSF1 one byte short of 256 glyphs", without_last(psf1(0, 16), 1), font_status::truncated_glyphs},
    {"PSF1 of 512 glyphs with 300 of them", without_last(psf1(psf1_mode_512, 8), 212 * 8),
     font_status::truncated_glyphs},
    {"PSF1 of 512 glyphs one byte short", without_last(psf1(psf1_mode_512, 8), 1), font_status::truncated_glyphs},
    {"PSF2 magic alone", std::string("\x72\xB5\x4A\x86", 4), font_status::truncated_header},
    {"PSF2 header of 31 bytes", psf2({}).substr(0, 31), font_status::truncated_header},
    {"PSF2 64-byte header cut at 40", psf2(psf2_with(&psf2_fields::header_bytes, 64)).substr(0, 40),
     font_status::truncated_header},
    {"PSF2 header size 31", psf2(psf2_with(&psf2_fields::header_bytes, 31)), font_status::bad_header_size},
    {"PSF2 header size 0", psf2(psf2_with(&psf2_fields::header_bytes, 0)), font_status::bad_header_size},
    {"PSF2 16 pixels wide", psf2({.glyph_bytes = 32, .width = 16}), font_status::not_8_wide},
    {"PSF2 9 pixels wide", psf2({.glyph_bytes = 32, .width = 9}), font_status::not_8_wide},
    {"PSF2 6 pixels wide", psf2(psf2_with(&psf2_fields::width, 6)), font_status::not_8_wide},
    {"PSF2 0 pixels high", psf2({.glyph_bytes = 0, .height = 0}), font_status::bad_height},
    {"PSF2 33 pixels high", psf2({.glyph_bytes = 33, .height = 33}), font_status::bad_height},
    {"PSF2 15 bytes a glyph, 16 high", psf2(psf2_with(&psf2_fields::glyph_bytes, 15)), font_status::bad_glyph_size},
    {"PSF2 of 255 glyphs", psf2(psf2_with(&psf2_fields::count, 255)), font_status::too_few_glyphs},
    {"PSF2 of 0 glyphs", psf2(psf2_with(&psf2_fields::count, 0)), font_status::too_few_glyphs},
    {"PSF2 one byte short of 256 glyphs", without_last(psf2({}), 1), font_status::truncated_glyphs},
    {"PSF2 of 512 glyphs with 300 of them", psf2({.count = 512, .glyphs_present = 300}), font_status::truncated_glyphs},
    {"PSF2 declaring 2^32 - 1 glyphs", psf2({.count = 0xFFFFFFFF, .glyphs_present = 256}), font_status::too_large},
    {"PSF2 declaring a 4 GiB header", psf2({.header_bytes = 0xFFFFFFFF, .glyphs_present = 0}), font_status::too_large},
    {"PSF1 with 16 MiB after its glyphs", psf1(0, 8) + std::string(max_font_file_bytes, '\0'), font_status::too_large},
};

class font_file : public ::testing::Test {
protected:
    // The contents in a file of the folder, as they are or gzip-compressed; its path.
    std::string write_font(const std::string& contents, bool compressed)
    {
        std::string path = dir.file(compressed ? "font.gz" : "font");
        if (compressed) {
            write_file(path, gzipped(contents));
        } else {
            write_file(path, contents);
        }
        return path;
    }
    temp_dir dir;
};

TEST_F(font_file, ReadsEveryAcceptedFormatPlainAndCompressed)
{
    for (const auto& c : accepted_cases) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (compressed ? ", gzip" : ""));
            std::string path = write_font(c.contents, compressed);
            font_glyphs font;
            ASSERT_EQ(read_font_file(path.c_str(), font), font_status::ok);
            EXPECT_EQ(font.format, c.format);
            EXPECT_EQ(font.compressed, compressed);
            EXPECT_EQ(font.height, c.height);
            EXPECT_EQ(first_difference(font, c.first_glyphs), -1);
        }
    }
}

TEST_F(font_file, RefusesEachFaultPlainAndCompressed)
{
    for (const auto& c : refused_cases) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (compressed ? ", gzip" : ""));
            std::string path = write_font(c.contents, compressed);
            font_glyphs font;
            font.height = 99;
            EXPECT_EQ(read_font_file(path.c_str(), font), c.status);
            EXPECT_EQ(font.height, 0);
            EXPECT_EQ(first_difference(font, ""), -1);
        }
    }
}

TEST_F(font_file, RefusesADamagedGzipStream)
{
    std::string path = dir.file("font.psf.gz");
    write_file(path, gzipped(psf1(psf1_mode_512 | psf1_mode_table, 16)));
    const std::string good = read_file(path);
    ASSERT_GT(good.size(), 100U);
    std::string bad_data = good;
    bad_data[good.size() / 2] = static_cast<char>(bad_data[good.size() / 2] ^ 0x10);
    std::string bad_check = good;
    bad_check[good.size() - 8] = static_cast<char>(bad_check[good.size() - 8] ^ 0x01);
    write_file(path, gzipped(psf2({.flags = 1, .count = 16384})));
    std::string large_bad_check = read_file(path);
    ASSERT_GT(large_bad_check.size(), 65536U);
    large_bad_check[large_bad_check.size() - 8] = static_cast<char>(large_bad_check[large_bad_check.size() - 8] ^ 0x01);
    std::string bad_length = good;
    bad_length[good.size() - 4] = static_cast<char>(bad_length[good.size() - 4] ^ 0x01);
    struct damaged {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a flipped bit amid the deflate data", bad_data},
        {"a flipped bit in the CRC", bad_check},
        {"a flipped bit in the length", bad_length},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"cut before its last byte", without_last(good, 1)},
        // Every glyph is there; only the missing check value shows that the file was cut.
        {"cut before its check value", without_last(good, 8)},
        {"the gzip magic alone", "\x1F\x8B"},
        {"a gzip header alone", good.substr(0, 10)},
        // zlib inflates the first 256 glyphs of this one long before its end: only reading on
        // to the end finds the damage.
        {"a long font with a flipped bit in the CRC", large_bad_check},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path, c.bytes);
        font_glyphs font;
        EXPECT_EQ(read_font_file(path.c_str(), font), font_status::corrupt_gzip);
        EXPECT_EQ(font.height, 0);
    }
}

TEST_F(font_file, RefusesWhatIsNotAReadableRegularFile)
{
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct not_a_font {
        const char* what;
        std::string path;
        font_status status;
    } cases[] = {
        {"a missing file", dir.file("missing.psf"), font_status::cannot_open},
        {"a folder", dir.path(), font_status::not_regular_file},
        // Opened without blocking, though no writer will ever come.
        {"a FIFO", fifo, font_status::not_regular_file},
        {"a device", "/dev/zero", font_status::not_regular_file},
        // A regular file whose first byte cannot be read: address 0 of the reader's memory.
        {"a file that fails to read", "/proc/self/mem", font_status::read_failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        font_glyphs font;
        EXPECT_EQ(read_font_file(c.path.c_str(), font), c.status);
        EXPECT_EQ(font.height, 0);
    }
}

TEST(font_status_texts, EveryStatusHasItsOwnText)
{
    const font_status all[] = {
        font_status::ok,
        font_status::cannot_open,
        font_status::not_regular_file,
        font_status::read_failed,
        font_status::corrupt_gzip,
        font_status::too_large,
        font_status::bad_raw_size,
        font_status::truncated_header,
        font_status::bad_header_size,
        font_status::not_8_wide,
        font_status::bad_height,
        font_status::bad_glyph_size,
        font_status::too_few_glyphs,
        font_status::truncated_glyphs,
    };
    for (const auto& status : all) {
        SCOPED_TRACE(font_status_text(status));
        EXPECT_STRNE(font_status_text(status), font_status_text(static_cast<font_status>(-1)));
        for (const auto& other : all) {
            if (other != status) {
                EXPECT_STRNE(font_status_text(status), font_status_text(other));
            }
        }
    }
    EXPECT_STREQ(font_status_text(font_status::not_8_wide), "the font's glyphs are not 8 pixels wide");
}

TEST(debian_console_fonts, GiveTheGlyphsTheirPsf1TableHolds)
{
    struct debian_font {
        const char* name;
        int height;
    } fonts[] = {
        {"CyrKoi-VGA8.psf.gz", 8},   // 256 glyphs and a Unicode table
        {"Lat15-VGA14.psf.gz", 14},  // 256 glyphs and a Unicode table
        {"Uni2-VGA16.psf.gz", 16},   // 512 glyphs and a Unicode table
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        std::string path = std::string(DEBIAN_CONSOLE_FONTS) + "/" + f.name;
        std::string contents = gunzipped_file(path);
        // PSF1: two magic bytes, the mode, the height; the glyphs follow at once.
        ASSERT_GE(contents.size(), 4U) << "console-setup-linux's fonts are needed";
        ASSERT_EQ(contents.substr(0, 2), "\x36\x04");
        ASSERT_EQ(static_cast<unsigned char>(contents[3]), f.height);
        std::string expected = contents.substr(4, 256 * static_cast<std::size_t>(f.height));

        font_glyphs font;
        ASSERT_EQ(read_font_file(path.c_str(), font), font_status::ok);
        EXPECT_EQ(font.format, font_format::psf1);
        EXPECT_TRUE(font.compressed);
        EXPECT_EQ(font.height, f.height);
        EXPECT_EQ(first_difference(font, expected), -1);
    }
}

TEST(debian_console_fonts, WiderOrNarrowerThan8AreRefused)
{
    for (const char* name : {"Lat15-Terminus32x16.psf.gz", "Lat15-Terminus12x6.psf.gz"}) {
        SCOPED_TRACE(name);
        std::string path = std::string(DEBIAN_CONSOLE_FONTS) + "/" + name;
        font_glyphs font;
        EXPECT_EQ(read_font_file(path.c_str(), font), font_status::not_8_wide);
    }
}

}  // namespace
