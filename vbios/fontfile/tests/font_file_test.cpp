// The font reader on fonts built here, each as it is and gzip-compressed, and on Debian's
// console fonts against their glyphs taken out with gzip and a few lines of parsing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "codepage_expectation.h"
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

// bytes bytes that begin with an option ROM header of the block count, then glyph-like bytes.
std::string rom_of(int blocks, std::size_t bytes)
{
    return (std::string("\x55\xAA", 2) + static_cast<char>(blocks) + glyph_table(256, 32, 5)).substr(0, bytes) +
           std::string(bytes > 8195 ? bytes - 8195 : 0, '\x90');
}

struct accepted_case {
    const char* what;
    std::string contents;
    font_format format;
    int height;
    std::string kept_glyphs;  // the glyphs kept: all, up to 512
};

// A PSF1 font of 256 8x8 glyphs whose Unicode table lists one character for each of the first
// 126 glyphs: 4 + 2048 + 764 bytes, a raw font's length (11 x 256).
std::string psf1_of_a_raw_length()
{
    std::string font = std::string("\x36\x04\x02\x08", 4) + glyph_table(256, 8, 1);
    for (int c = 0; c < 256; ++c) {
        font += c < 126 ? std::string{static_cast<char>(0x20 + c), '\0', '\xFF', '\xFF'} : std::string("\xFF\xFF");
    }
    return font;
}

const accepted_case accepted_cases[] = {
    {"PSF1, 256 glyphs", psf1(0, 16), font_format::psf1, 16, glyph_table(256, 16, 1)},
    {"PSF1, 256 glyphs and a Unicode table", psf1(psf1_mode_table, 8), font_format::psf1, 8, glyph_table(256, 8, 1)},
    {"PSF1, 512 glyphs", psf1(psf1_mode_512, 14), font_format::psf1, 14, glyph_table(512, 14, 1)},
    {"PSF1, 512 glyphs and a Unicode table", psf1(psf1_mode_512 | psf1_mode_table, 16), font_format::psf1, 16,
     glyph_table(512, 16, 1)},
    {"PSF1, 1 pixel high", psf1(0, 1), font_format::psf1, 1, glyph_table(256, 1, 1)},
    {"PSF1, 32 pixels high", psf1(psf1_mode_table, 32), font_format::psf1, 32, glyph_table(256, 32, 1)},
    {"PSF1, bytes after the glyphs", psf1(0, 8) + "trailing", font_format::psf1, 8, glyph_table(256, 8, 1)},
    {"PSF1 whose table makes up a raw font's length", psf1_of_a_raw_length(), font_format::psf1, 8,
     glyph_table(256, 8, 1)},
    {"PSF2, 256 glyphs", psf2({}), font_format::psf2, 16, glyph_table(256, 16, 2)},
    {"PSF2, 256 glyphs and a Unicode table", psf2(psf2_with(&psf2_fields::flags, 1)), font_format::psf2, 16,
     glyph_table(256, 16, 2)},
    {"PSF2, 512 glyphs 8 high and a Unicode table", psf2({.flags = 1, .count = 512, .glyph_bytes = 8, .height = 8}),
     font_format::psf2, 8, glyph_table(512, 8, 2)},
    {"PSF2, 300 glyphs 14 high", psf2({.count = 300, .glyph_bytes = 14, .height = 14}), font_format::psf2, 14,
     glyph_table(300, 14, 2)},
    {"PSF2, 600 glyphs 8 high", psf2({.count = 600, .glyph_bytes = 8, .height = 8}), font_format::psf2, 8,
     glyph_table(512, 8, 2)},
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
    // Read as PSF1 these would be 8x15 glyphs and 252 bytes more, or glyphs cut short.
    {"raw, 16 high, starting as a PSF1 header of 8x15",
     std::string("\x36\x04\x00\x0F", 4) + glyph_table(256, 16, 3).substr(4), font_format::raw, 16,
     std::string("\x36\x04\x00\x0F", 4) + glyph_table(256, 16, 3).substr(4)},
    {"raw, 8 high, starting as a PSF1 header of 8x8 with a table",
     "\x36\x04\x02\x08" + glyph_table(256, 8, 3).substr(4), font_format::raw, 8,
     "\x36\x04\x02\x08" + glyph_table(256, 8, 3).substr(4)},
    {"raw, 32 high, starting as a PSF1 header of 8x32",
     std::string("\x36\x04\x00\x20", 4) + glyph_table(256, 32, 3).substr(4), font_format::raw, 32,
     std::string("\x36\x04\x00\x20", 4) + glyph_table(256, 32, 3).substr(4)},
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
    {"PSF2 declaring 2^32 - 1 glyphs", psf2({.count = 0xFFFFFFFF, .glyphs_present = 256}),
     font_status::impossible_header},
    {"PSF2 declaring a 4 GiB header", psf2({.header_bytes = 0xFFFFFFFF, .glyphs_present = 0}),
     font_status::impossible_header},
    {"PSF1 whose Unicode table is cut short", without_last(psf1(psf1_mode_table, 8), 1), font_status::truncated_table},
    {"PSF2 whose Unicode table is cut short", without_last(psf2(psf2_with(&psf2_fields::flags, 1)), 1),
     font_status::truncated_table},
    {"PSF1 with 16 MiB after its glyphs", psf1(0, 8) + std::string(max_font_file_bytes, '\0'), font_status::too_large},
    // An option ROM given where the font belongs: a raw font's length, or any other.
    {"an option ROM of 4 blocks, an 8x8 font's length", rom_of(4, 2048), font_status::option_rom},
    {"an option ROM of 16 blocks, an 8x32 font's length", rom_of(16, 8192), font_status::option_rom},
    {"an option ROM of 38 blocks", rom_of(38, 19456), font_status::option_rom},
    {"an option ROM of 1 block with a second image after it", rom_of(1, 1024), font_status::option_rom},
    {"an option ROM of 255 blocks", rom_of(255, 255 * 512), font_status::option_rom},
};

// Raw glyphs that begin as an option ROM header but are none: the header declares no blocks,
// or more than the contents hold.
const accepted_case rom_like_raw_cases[] = {
    {"raw, 8 high, starting 55 AA 00", rom_of(0, 2048), font_format::raw, 8, rom_of(0, 2048)},
    {"raw, 16 high, starting 55 AA 09", rom_of(9, 4096), font_format::raw, 16, rom_of(9, 4096)},
    {"raw, 32 high, starting 55 AA FF", rom_of(255, 8192), font_format::raw, 32, rom_of(255, 8192)},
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
    std::vector<accepted_case> cases(std::begin(accepted_cases), std::end(accepted_cases));
    cases.insert(cases.end(), std::begin(rom_like_raw_cases), std::end(rom_like_raw_cases));
    for (const auto& c : cases) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (compressed ? ", gzip" : ""));
            std::string path = write_font(c.contents, compressed);
            static font_glyphs font;
            ASSERT_EQ(read_font_file(path.c_str(), font), font_status::ok);
            EXPECT_EQ(font.format, c.format);
            EXPECT_EQ(font.compressed, compressed);
            EXPECT_EQ(font.height, c.height);
            EXPECT_EQ(font.glyph_count, static_cast<int>(c.kept_glyphs.size()) / c.height);
            EXPECT_EQ(first_difference(font, c.kept_glyphs), -1);
        }
    }
}

TEST_F(font_file, RefusesEachFaultPlainAndCompressed)
{
    for (const auto& c : refused_cases) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (compressed ? ", gzip" : ""));
            std::string path = write_font(c.contents, compressed);
            static font_glyphs font;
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

// gzip reads members that follow one another as one file; anything else after the stream
// is refused, a second member after it too.
TEST_F(font_file, ReadsGzipMembersOneAfterAnotherAndRefusesAnythingElseAfterThem)
{
    const std::string contents = psf1(psf1_mode_512 | psf1_mode_table, 16);
    std::string path = dir.file("font.psf.gz");
    const std::string whole = gzipped(contents);
    const std::string first = gzipped(contents.substr(0, 5000));
    const std::string second = gzipped(contents.substr(5000));
    const std::string empty = gzipped("");
    const std::string long_stream = gzipped(psf2({.flags = 1, .count = 16384}));
    ASSERT_GT(long_stream.size(), 65536U);
    struct members {
        const char* what;
        std::string bytes;
        font_status status;
        std::uint64_t stray_at;  // where the bytes after the stream begin
    } cases[] = {
        {"two members", first + second, font_status::ok, 0},
        {"three members, one of them empty", first + empty + second, font_status::ok, 0},
        {"a stream and text", whole + "junk", font_status::gzip_trailing_data, whole.size()},
        {"a stream, text and a member", whole + "junk" + whole, font_status::gzip_trailing_data, whole.size()},
        {"two members and zeros", first + second + std::string(512, '\0'), font_status::gzip_trailing_data,
         first.size() + second.size()},
        {"a stream and one byte of a gzip magic", whole + "\x1F", font_status::gzip_trailing_data, whole.size()},
        {"a stream and a gzip magic alone", whole + "\x1F\x8B", font_status::corrupt_gzip, 0},
        // The stray bytes come long after the first of the reader's reads.
        {"a long stream and text", long_stream + "x", font_status::gzip_trailing_data, long_stream.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path, c.bytes);
        static font_glyphs font;
        ASSERT_EQ(read_font_file(path.c_str(), font), c.status);
        if (c.status == font_status::ok) {
            EXPECT_TRUE(font.compressed);
            EXPECT_EQ(first_difference(font, glyph_table(512, 16, 1)), -1);
            EXPECT_EQ(font.unicode_count, 512);
        } else {
            EXPECT_EQ(font.height, 0);
            EXPECT_EQ(font.problem.found, c.stray_at);
        }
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

TEST(font_status_texts, EveryStatusHasItsOwnTextWithTheNumbersFound)
{
    const font_status all[] = {
        font_status::ok,
        font_status::cannot_open,
        font_status::not_regular_file,
        font_status::read_failed,
        font_status::corrupt_gzip,
        font_status::gzip_trailing_data,
        font_status::too_large,
        font_status::impossible_header,
        font_status::bad_raw_size,
        font_status::truncated_header,
        font_status::bad_header_size,
        font_status::not_8_wide,
        font_status::bad_height,
        font_status::bad_glyph_size,
        font_status::too_few_glyphs,
        font_status::truncated_glyphs,
        font_status::truncated_table,
        font_status::not_a_font,
        font_status::outline_only,
        font_status::off_pixel_grid,
        font_status::outline_needs_size,
        font_status::no_such_size,
        font_status::choose_size,
        font_status::not_8_wide_at_size,
        font_status::bad_strike_height,
    };
    static font_glyphs font;
    font.problem = {};
    for (const auto& status : all) {
        std::string text = font_status_text(status, font);
        SCOPED_TRACE(text);
        EXPECT_NE(text, font_status_text(static_cast<font_status>(-1), font));
        for (const auto& other : all) {
            if (other != status) {
                EXPECT_NE(text, font_status_text(other, font));
            }
        }
    }
    struct numbers_case {
        font_status status;
        font_problem problem;
        const char* text;
    } cases[] = {
        {font_status::not_8_wide, {0, 9, 0, {}}, "the font's glyphs are 9 pixels wide; 8 are needed"},
        {font_status::too_few_glyphs, {0, 128, 0, {}}, "the font has 128 glyphs; 256 are needed"},
        {font_status::cannot_open, {ENOENT, 0, 0, {}}, "cannot open the font file: No such file or directory"},
        {font_status::read_failed, {EIO, 0, 0, {}}, "cannot read the font file: Input/output error"},
        {font_status::impossible_header,
         {0, 4294967295, 68719476752, {}},
         "the font's PSF2 header is impossible: it declares 4294967295 glyphs, 68719476752 bytes with the header, "
         "and a font file holds at most 16 MiB"},
        {font_status::truncated_glyphs,
         {0, 300, 512, {}},
         "the font file ends inside its glyph table, after 300 of its 512 glyphs"},
        {font_status::gzip_trailing_data,
         {0, 1234, 0, {}},
         "the font file goes on after its gzip stream, from byte 1234, with bytes that are not gzip data"},
    };
    for (const auto& c : cases) {
        font.problem = c.problem;
        EXPECT_STREQ(font_status_text(c.status, font), c.text);
    }
}

// Debian's fonts against a plain reading of their glyphs and tables.
TEST(debian_console_fonts, GiveTheGlyphsAndTheTableTheirPsf1FileHolds)
{
    struct debian_font {
        const char* name;
        int height;
        int glyph_count;
    } fonts[] = {
        {"CyrKoi-VGA8.psf.gz", 8, 256},
        {"Lat15-VGA14.psf.gz", 14, 256},
        {"Uni2-VGA16.psf.gz", 16, 512},
        {"Uni1-VGA8.psf.gz", 8, 512},  // the longest table, 893 characters
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        std::string path = std::string(DEBIAN_CONSOLE_FONTS) + "/" + f.name;
        console_font plain = read_console_font(path);
        ASSERT_EQ(plain.error, "");
        ASSERT_EQ(plain.height, f.height);
        ASSERT_EQ(plain.glyph_count, f.glyph_count);

        static font_glyphs font;
        ASSERT_EQ(read_font_file(path.c_str(), font), font_status::ok);
        EXPECT_EQ(font.format, font_format::psf1);
        EXPECT_TRUE(font.compressed);
        EXPECT_EQ(font.height, f.height);
        EXPECT_EQ(font.glyph_count, f.glyph_count);
        EXPECT_EQ(first_difference(font, plain.glyphs), -1);
        EXPECT_EQ(font.unicode_dropped, 0);
        // Each character's first glyph, and no character more.
        for (const auto& [character, glyph] : plain.glyph_of) {
            EXPECT_EQ(glyph_of(font, character), glyph) << "U+" << std::hex << static_cast<unsigned long>(character);
        }
        std::map<char32_t, int> listed;
        for (int i = 0; i < font.unicode_count; ++i) {
            listed.emplace(font.unicode[i].code_point, font.unicode[i].glyph);
        }
        EXPECT_EQ(listed.size(), plain.glyph_of.size());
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
