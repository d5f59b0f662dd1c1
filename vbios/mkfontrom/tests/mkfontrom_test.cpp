// mkfontrom run as a user runs it: the ROM image it writes (header, init code, parameters,
// the packed font read back through the stream's reader, padding, checksum), and its
// refusals, which leave no output behind.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "embedded_code.h"
#include "font_rom.h"
#include "packed_stream.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

using namespace glyz;

namespace {

unsigned byte_sum(const std::string& bytes)
{
    unsigned sum = 0;
    for (char c : bytes) {
        sum = (sum + static_cast<unsigned char>(c)) & 0xFFU;
    }
    return sum;
}

program_run mkfontrom(const std::vector<std::string>& arguments, const temp_dir& dir)
{
    std::vector<std::string> argv = {MKFONTROM_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program_options options;
    options.working_dir = dir.path();
    return run_program(argv, options);
}

// Checks the whole image against the font it was made from.
void expect_font_rom(const std::string& rom, const std::string& font, bool show)
{
    ASSERT_GE(rom.size(), 512U);
    EXPECT_EQ(rom.size() % 512, 0U);
    EXPECT_EQ(static_cast<unsigned char>(rom[0]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(rom[1]), 0xAA);
    EXPECT_EQ(static_cast<unsigned char>(rom[2]) * 512U, rom.size());
    EXPECT_EQ(byte_sum(rom), 0U);
    EXPECT_EQ(static_cast<unsigned char>(rom[glyph_height_offset]), font.size() / 256);
    EXPECT_EQ(rom[show_flag_offset], show ? 1 : 0);
    // The code as assembled, but the bytes mkfontrom sets.
    std::string code(reinterpret_cast<const char*>(font_rom_init), static_cast<std::size_t>(font_rom_init_bytes));
    code[rom_block_count_offset] = rom[rom_block_count_offset];
    code[glyph_height_offset] = rom[glyph_height_offset];
    code[show_flag_offset] = rom[show_flag_offset];
    EXPECT_EQ(rom.substr(0, code.size()), code);

    // The stream after the code unpacks to the font and ends at its end marker; zeros follow
    // up to the correction byte.
    static unsigned char out[max_input_bytes];
    auto start = static_cast<std::size_t>(font_rom_init_bytes);
    const auto* stream = reinterpret_cast<const unsigned char*>(rom.data()) + start;
    long stream_room = static_cast<long>(rom.size() - start - 1);
    long packed_bytes = stream_room;
    while (packed_bytes > 0 && stream[packed_bytes - 1] == 0) {
        --packed_bytes;  // the end marker's last byte is 0: step back onto it
    }
    unpack_result unpacked{};
    for (long length = packed_bytes; length <= stream_room; ++length) {
        unpacked = unpack(stream, length, out);
        if (unpacked.fault == unpack_fault::none) {
            packed_bytes = length;
            break;
        }
    }
    ASSERT_EQ(unpacked.fault, unpack_fault::none);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(unpacked.unpacked_bytes)), font);
    EXPECT_EQ(rom.size(), (start + static_cast<std::size_t>(packed_bytes) + 1 + 511) / 512 * 512)
        << "more blocks than the code, the stream and the correction byte need";
}

TEST(Mkfontrom, MakesARomThatHoldsTheFontForEveryHeight)
{
    struct font_case {
        long height;
        std::string glyphs;
        bool show;
    };
    const font_case cases[] = {
        {1, random_bytes(256, 1), false},       {8, random_runs(8 * 256, 2, 9, 4), true},
        {14, near_repeats(14 * 256, 3), false}, {16, random_bytes(16 * 256, 4), true},  // hardly packs: the most blocks
        {32, periodic(32 * 256, 32, 5), false},
    };
    for (const font_case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        temp_dir dir;
        write_file(dir.file("font.bin"), c.glyphs);
        std::vector<std::string> arguments = {"font.bin", "font.rom"};
        if (c.show) {
            arguments.insert(arguments.begin(), "--show");
        }
        program_run run = mkfontrom(arguments, dir);
        ASSERT_EQ(run.exit_status, 0) << run.out;
        std::string rom = read_file(dir.file("font.rom"));
        expect_font_rom(rom, c.glyphs, c.show);
        EXPECT_EQ(run.out.rfind("font.rom: option ROM of " + std::to_string(rom.size()) + " bytes (", 0), 0U)
            << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(Mkfontrom, ReplacesAnExistingOutputFile)
{
    temp_dir dir;
    std::string font = random_bytes(8 * 256, 6);
    write_file(dir.file("font.bin"), font);
    write_file(dir.file("font.rom"), std::string(200000, 'x'));
    ASSERT_EQ(mkfontrom({"font.bin", "font.rom"}, dir).exit_status, 0);
    expect_font_rom(read_file(dir.file("font.rom")), font, false);
}

TEST(Mkfontrom, RefusesAnythingButAFontAndCreatesNoOutput)
{
    struct refusal {
        const char* what;
        long font_bytes;  // -1: no font file; -2: the font is a folder
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const std::string usage = "Usage: mkfontrom [--show] <font> <outfile>\n";
    const std::string bad_length = " bytes long: a font is 256 glyphs of 1 to 32 bytes each, "
                                   "so 256 to 8192 bytes in steps of 256\n";
    const refusal cases[] = {
        {"no arguments", 256, {}, 1, usage},
        {"one name", 256, {"font.bin"}, 1, usage},
        {"--show and one name", 256, {"--show", "font.bin"}, 1, usage},
        {"three names", 256, {"font.bin", "font.rom", "x"}, 1, usage},
        {"--show last", 256, {"font.bin", "font.rom", "--show"}, 1, usage},
        {"empty font", 0, {"font.bin", "font.rom"}, 2, "font.bin is 0" + bad_length},
        {"one byte short", 255, {"font.bin", "font.rom"}, 2, "font.bin is 255" + bad_length},
        {"not whole glyphs", 16 * 256 + 1, {"font.bin", "font.rom"}, 2, "font.bin is 4097" + bad_length},
        {"33-byte glyphs", 33 * 256, {"--show", "font.bin", "font.rom"}, 2, "font.bin is 8448" + bad_length},
        {"no font file", -1, {"font.bin", "font.rom"}, 2, "Cannot read the font file font.bin\n"},
        {"font is a folder", -2, {"font.bin", "font.rom"}, 2, "Cannot read the font file font.bin\n"},
        {"output in a missing folder", 256, {"font.bin", "none/font.rom"}, 4, "Cannot create none/font.rom\n"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        if (c.font_bytes >= 0) {
            write_file(dir.file("font.bin"), std::string(static_cast<std::size_t>(c.font_bytes), '\x5A'));
        } else if (c.font_bytes == -2) {
            ASSERT_EQ(mkdir(dir.file("font.bin").c_str(), 0755), 0);
        }
        program_run run = mkfontrom(c.arguments, dir);
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(run.out.substr(0, c.message.size()), c.message);
        EXPECT_FALSE(file_exists(dir.file("font.rom")));
        EXPECT_FALSE(file_exists(dir.file("x")));
    }
}

TEST(Mkfontrom, AnswersHelpAndVersionAlone)
{
    temp_dir dir;
    program_run help = mkfontrom({"--help"}, dir);
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.out.rfind("Usage: mkfontrom [--show] <font> <outfile>\n", 0), 0U);
    EXPECT_NE(help.out.find("man mkfontrom"), std::string::npos);
    program_run version = mkfontrom({"--version"}, dir);
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out, "mkfontrom 1.00\n");
    // Beside another name, --version is the font file's name.
    program_run named = mkfontrom({"--version", "font.rom"}, dir);
    EXPECT_EQ(named.exit_status, 2);
    EXPECT_EQ(named.out, "Cannot read the font file --version\n");
}

TEST(Mkfontrom, RefusesToWriteOverTheFontUnderAnyName)
{
    temp_dir dir;
    std::string font = random_bytes(14 * 256, 7);
    write_file(dir.file("font.bin"), font);
    ASSERT_EQ(link(dir.file("font.bin").c_str(), dir.file("hard.bin").c_str()), 0);
    ASSERT_EQ(symlink("font.bin", dir.file("soft.bin").c_str()), 0);
    for (const char* output : {"font.bin", "./font.bin", "hard.bin", "soft.bin"}) {
        SCOPED_TRACE(output);
        program_run run = mkfontrom({"font.bin", output}, dir);
        EXPECT_EQ(run.exit_status, 3);
        EXPECT_EQ(run.out, std::string("The output file ") + output + " is the font file itself\n");
        EXPECT_EQ(read_file(dir.file("font.bin")), font);
    }
}

TEST(Mkfontrom, RefusesAnOutputItCannotOpenForWriting)
{
    temp_dir dir;
    write_file(dir.file("font.bin"), random_bytes(8 * 256, 8));
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    program_run run = mkfontrom({"font.bin", "folder"}, dir);
    EXPECT_EQ(run.exit_status, 4);
    EXPECT_EQ(run.out, "Cannot create folder\n");
}

TEST(Mkfontrom, ReportsAFailedWrite)
{
    temp_dir dir;
    write_file(dir.file("font.bin"), random_bytes(16 * 256, 9));
    program_run run = mkfontrom({"font.bin", "/dev/full"}, dir);
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_EQ(run.out, "Cannot write /dev/full\n");
}

}  // namespace
