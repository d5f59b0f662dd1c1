// mkfontrom run as a user runs it: the ROM image it writes (header, init code, parameters,
// the packed font read back through the stream's reader, padding, checksum), and its
// refusals, which leave no output behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "embedded_code.h"
#include "fifo_reader.h"
#include "font_builders.h"
#include "font_rom.h"
#include "packed_stream.h"
#include "rom_images.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

using namespace glyz;

namespace {

program_run mkfontrom(const std::vector<std::string>& arguments, const temp_dir& dir, program_options options = {})
{
    std::vector<std::string> argv = {MKFONTROM_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    options.working_dir = dir.path();
    return run_program(argv, options);
}

// Checks the whole image against the font it was made from.
void expect_font_rom(const std::string& rom, const std::string& font, font_rom_kind kind, bool show)
{
    ASSERT_GE(rom.size(), 512U);
    EXPECT_EQ(rom.size() % 512, 0U);
    EXPECT_EQ(static_cast<unsigned char>(rom[0]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(rom[1]), 0xAA);
    EXPECT_EQ(static_cast<unsigned char>(rom[2]) * 512U, rom.size());
    EXPECT_EQ(rom_byte_sum(rom), 0U);
    EXPECT_EQ(static_cast<unsigned char>(rom[glyph_height_offset]), font.size() / 256);
    // A resident ROM's --show makes the calls whose effect its font outlasts.
    unsigned show_flag = !show ? 0 : kind == font_rom_kind::resident ? show_grid | show_calls : show_grid;
    EXPECT_EQ(static_cast<unsigned char>(rom[show_flag_offset]), show_flag);
    // The code as assembled, but the bytes mkfontrom sets.
    font_rom_code init = init_code(kind);
    std::string code(reinterpret_cast<const char*>(init.bytes), static_cast<std::size_t>(init.length));
    code[rom_block_count_offset] = rom[rom_block_count_offset];
    code[glyph_height_offset] = rom[glyph_height_offset];
    code[show_flag_offset] = rom[show_flag_offset];
    EXPECT_EQ(rom.substr(0, code.size()), code);

    // The stream after the code unpacks to the font and ends at its end marker; zeros follow
    // up to the correction byte.
    static unsigned char out[max_input_bytes];
    auto start = static_cast<std::size_t>(init.length);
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
        std::vector<std::string> options;
        font_rom_kind kind;
        bool show;
    };
    const font_rom_kind once = font_rom_kind::once;
    const font_rom_kind resident = font_rom_kind::resident;
    const font_case cases[] = {
        {1, random_bytes(256, 1), {"--once"}, once, false},
        {8, random_runs(8 * 256, 2, 9, 4), {"--show", "--once"}, once, true},
        {14, near_repeats(14 * 256, 3), {}, resident, false},
        {16, random_bytes(16 * 256, 4), {"--resident", "--show"}, resident, true},  // hardly packs: the most blocks
        {16, random_bytes(16 * 256, 4), {"--once", "--show"}, once, true},
        {32, periodic(32 * 256, 32, 5), {"--resident"}, resident, false},
    };
    for (const font_case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + (c.kind == once ? ", once" : ", resident"));
        temp_dir dir;
        write_file(dir.file("font.bin"), c.glyphs);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"font.bin", "font.rom"});
        program_run run = mkfontrom(arguments, dir);
        ASSERT_EQ(run.exit_status, 0) << run.out;
        std::string rom = read_file(dir.file("font.rom"));
        expect_font_rom(rom, c.glyphs, c.kind, c.show);
        EXPECT_EQ(run.out.rfind("font.rom: option ROM of " + std::to_string(rom.size()) + " bytes (", 0), 0U)
            << run.out;
        // A resident ROM keeps its handler and the glyphs in whole KB.
        long handler_bytes = static_cast<unsigned char>(rom[resident_code_bytes_offset]) |
                             static_cast<unsigned char>(rom[resident_code_bytes_offset + 1]) << 8;
        std::string end = c.kind == once
                              ? ", loaded once\n"
                              : ", resident in " + std::to_string((handler_bytes + 256 * c.height + 1023) / 1024) +
                                    " KB of base memory\n";
        EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), end.size())), end);
        EXPECT_EQ(run.err, "");
    }
}

TEST(Mkfontrom, MakesTheSameRomFromEveryFormOfAFont)
{
    // The format is told by the contents: every file is called font.bin.
    const std::string glyphs = near_repeats(14 * 256, 10);
    const std::string more = glyphs + random_bytes(14 * 256, 11);  // a PSF1 of 512 glyphs
    const std::string psf1_512 = psf1_of(psf1_mode_512, 14, more);
    struct form {
        const char* what;
        std::string file;
    };
    const form forms[] = {
        {"PSF1", psf1_of(0, 14, glyphs)},
        {"PSF1 of 512 glyphs", psf1_512},
        {"PSF2 of 512 glyphs with a Unicode table",
         psf2_of({.flags = 1, .count = 512, .glyph_bytes = 14, .height = 14}, more)},
        {"gzip of raw glyphs", gzipped(glyphs)},
        {"gzip of PSF1 of 512 glyphs", gzipped(psf1_512)},
    };
    temp_dir raw;
    write_file(raw.file("font.bin"), glyphs);
    program_run made = mkfontrom({"--once", "font.bin", "font.rom"}, raw);
    ASSERT_EQ(made.exit_status, 0);
    EXPECT_NE(made.out.find(", 8x14 font of 3584 bytes packed to "), std::string::npos) << made.out;
    const std::string rom = read_file(raw.file("font.rom"));
    expect_font_rom(rom, glyphs, font_rom_kind::once, false);
    for (const form& f : forms) {
        SCOPED_TRACE(f.what);
        temp_dir dir;
        write_file(dir.file("font.bin"), f.file);
        program_run run = mkfontrom({"--once", "font.bin", "font.rom"}, dir);
        EXPECT_EQ(run.exit_status, 0) << run.out;
        EXPECT_EQ(read_file(dir.file("font.rom")), rom);
        EXPECT_EQ(run.out, made.out);
    }
}

TEST(Mkfontrom, ReplacesAnExistingOutputFile)
{
    temp_dir dir;
    std::string font = random_bytes(8 * 256, 6);
    write_file(dir.file("font.bin"), font);
    write_file(dir.file("font.rom"), std::string(200000, 'x'));
    ASSERT_EQ(mkfontrom({"font.bin", "font.rom"}, dir).exit_status, 0);
    expect_font_rom(read_file(dir.file("font.rom")), font, font_rom_kind::resident, false);
}

TEST(Mkfontrom, RefusesAnythingButAFontAndCreatesNoOutput)
{
    struct refusal {
        const char* what;
        long font_bytes;  // -1: no font file; -2: the font is a folder; -3: the font is `contents`
        std::vector<std::string> arguments;
        int status;
        std::string message;
        std::string contents;
    };
    const std::string usage = "Usage: mkfontrom [--resident | --once] [--show] <font> <outfile>\n";
    const std::string bad_raw_size = ": the font is neither PSF nor raw glyphs: a raw font is 256 glyphs of 1 to "
                                     "32 bytes each, 256 to 8192 bytes in steps of 256\n";
    const std::string psf1_8x16 = psf1_of(0, 16, random_bytes(16 * 256, 12));
    const refusal cases[] = {
        {"no arguments", 256, {}, 1, usage, ""},
        {"one name", 256, {"font.bin"}, 1, usage, ""},
        {"--show and one name", 256, {"--show", "font.bin"}, 1, usage, ""},
        {"three names", 256, {"font.bin", "font.rom", "x"}, 1, usage, ""},
        {"--show last", 256, {"font.bin", "font.rom", "--show"}, 1, usage, ""},
        {"--once and --resident", 256, {"--once", "--resident", "font.bin", "font.rom"}, 1, usage, ""},
        {"--show twice", 256, {"--show", "--resident", "--show", "font.bin", "font.rom"}, 1, usage, ""},
        {"--once and one name", 256, {"--once", "font.bin"}, 1, usage, ""},
        // An option after the names was meant as one, not as the output's name.
        {"--once after the names", 256, {"--show", "font.bin", "--once"}, 1, usage, ""},
        {"--resident after the names", 256, {"font.bin", "--resident"}, 1, usage, ""},
        {"--show after the names", 256, {"font.bin", "--show"}, 1, usage, ""},
        {"empty font", 0, {"font.bin", "font.rom"}, 2, "font.bin" + bad_raw_size, ""},
        {"one byte short", 255, {"font.bin", "font.rom"}, 2, "font.bin" + bad_raw_size, ""},
        {"not whole glyphs", 16 * 256 + 1, {"font.bin", "font.rom"}, 2, "font.bin" + bad_raw_size, ""},
        {"33-byte glyphs", 33 * 256, {"--show", "font.bin", "font.rom"}, 2, "font.bin" + bad_raw_size, ""},
        {"no font file", -1, {"font.bin", "font.rom"}, 2, "font.bin: cannot open the font file\n", ""},
        {"font is a folder", -2, {"font.bin", "font.rom"}, 2, "font.bin: the font file is not a regular file\n", ""},
        {"PSF2 of 9-pixel glyphs",
         -3,
         {"font.bin", "font.rom"},
         2,
         "font.bin: the font's glyphs are not 8 pixels wide\n",
         psf2_of({.flags = 1, .glyph_bytes = 32, .width = 9}, random_bytes(32 * 256, 13))},
        {"PSF2 of 255 glyphs",
         -3,
         {"font.bin", "font.rom"},
         2,
         "font.bin: the font has fewer than 256 glyphs\n",
         psf2_of({.flags = 1, .count = 255}, random_bytes(16 * 255, 14))},
        {"PSF1 cut short",
         -3,
         {"font.bin", "font.rom"},
         2,
         "font.bin: the font file ends inside its glyph table\n",
         psf1_8x16.substr(0, psf1_8x16.size() - 1)},
        {"gzip cut short",
         -3,
         {"--show", "font.bin", "font.rom"},
         2,
         "font.bin: the font file's gzip stream is corrupt or cut short\n",
         gzipped(psf1_8x16).substr(0, 100)},
        {"output in a missing folder", 256, {"font.bin", "none/font.rom"}, 4, "Cannot create none/font.rom\n", ""},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        if (c.font_bytes == -3) {
            write_file(dir.file("font.bin"), c.contents);
        } else if (c.font_bytes >= 0) {
            write_file(dir.file("font.bin"), std::string(static_cast<std::size_t>(c.font_bytes), '\x5A'));
        } else if (c.font_bytes == -2) {
            ASSERT_EQ(mkdir(dir.file("font.bin").c_str(), 0755), 0);
        }
        program_run run = mkfontrom(c.arguments, dir);
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(run.out.substr(0, c.message.size()), c.message);
        EXPECT_FALSE(file_exists(dir.file("font.rom")));
        EXPECT_FALSE(file_exists(dir.file("x")));
        for (const char* option : {"--once", "--resident", "--show"}) {
            EXPECT_FALSE(file_exists(dir.file(option)));
        }
    }
}

// A file whose name is an option is given by a path: ./--once.
TEST(Mkfontrom, TakesAnOutputNamedAsAnOptionByItsPath)
{
    temp_dir dir;
    std::string font = random_bytes(8 * 256, 6);
    write_file(dir.file("font.bin"), font);
    program_run run = mkfontrom({"--show", "font.bin", "./--once"}, dir);
    EXPECT_EQ(run.exit_status, 0);
    expect_font_rom(read_file(dir.file("--once")), font, font_rom_kind::resident, true);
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

// The console is a side channel: with its reader gone (`| true`, `| head -c 1`) or every write
// to it failing, the ROM is written whole and the status is 0.
TEST(Mkfontrom, ALostConsoleChangesNeitherTheRomNorTheStatus)
{
    temp_dir dir;
    write_file(dir.file("font.bin"), random_bytes(16 * 256, 9));
    program_run made = mkfontrom({"font.bin", "font.rom"}, dir);
    ASSERT_EQ(made.exit_status, 0);
    const std::string rom = read_file(dir.file("font.rom"));
    for (long stops_after : {0L, 1L, -1L}) {
        SCOPED_TRACE(stops_after);
        ASSERT_EQ(unlink(dir.file("font.rom").c_str()), 0);
        program_options options;
        if (stops_after >= 0) {
            options.stdout_reader_stops_after = stops_after;
        } else {
            options.stdout_file = "/dev/full";
        }
        program_run run = mkfontrom({"font.bin", "font.rom"}, dir, options);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.out, made.out.substr(0, run.out.size()));
        EXPECT_EQ(read_file(dir.file("font.rom")), rom);
    }
}

// The output is standard output (`mkfontrom font x.rom > x.rom`): the report would go in among
// the ROM's bytes, so it is refused before a byte is written; the refusal is what lands there.
TEST(Mkfontrom, RefusesAnOutputThatIsStandardOutput)
{
    const struct {
        const char* output;
        bool appends;
    } cases[] = {{"x.rom", false}, {"/dev/stdout", false}, {"x.rom", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + (c.appends ? " >> x.rom" : " > x.rom"));
        temp_dir dir;
        write_file(dir.file("font.bin"), random_bytes(16 * 256, 9));
        write_file(dir.file("x.rom"), "held\n");
        program_options options;
        options.stdout_file = dir.file("x.rom");
        options.stdout_appends = c.appends;
        program_run run = mkfontrom({"font.bin", c.output}, dir, options);
        EXPECT_EQ(run.exit_status, 4);
        EXPECT_EQ(read_file(dir.file("x.rom")),
                  std::string(c.appends ? "held\n" : "") + "Cannot create " + c.output + "\n");
    }
}

// A FIFO gets the whole ROM, its reader there from the start or coming late while mkfontrom
// waits for it; a reader that goes away in the middle is a failed write; /dev/null takes the ROM.
TEST(Mkfontrom, WritesTheWholeRomIntoAFifoOrDevNull)
{
    temp_dir dir;
    write_file(dir.file("font.bin"), random_bytes(32 * 256, 9));  // a ROM longer than a pipe's page
    ASSERT_EQ(mkfontrom({"font.bin", "font.rom"}, dir).exit_status, 0);
    const std::string rom = read_file(dir.file("font.rom"));
    ASSERT_GT(rom.size(), 8192U);
    const struct {
        int open_after_ms;
        long stop_after;
        int status;
        std::string out_start;
    } readers[] = {
        {0, -1, 0, "fifo: option ROM of "},
        {300, -1, 0, "fifo: option ROM of "},
        {0, 100, 5, "Cannot write fifo\n"},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(std::to_string(r.open_after_ms) + " ms late, stops after " + std::to_string(r.stop_after));
        fifo_reader reader(dir.file("fifo"), {.open_after_ms = r.open_after_ms, .stop_after = r.stop_after});
        program_options options;
        options.time_limit_seconds = 20;
        program_run run = mkfontrom({"font.bin", "fifo"}, dir, options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, r.status);
        EXPECT_EQ(run.out.rfind(r.out_start, 0), 0U);
        EXPECT_EQ(reader.bytes(), r.stop_after < 0 ? rom : rom.substr(0, 100));
    }
    program_run discarded = mkfontrom({"font.bin", "/dev/null"}, dir);
    EXPECT_EQ(discarded.exit_status, 0);
    EXPECT_EQ(discarded.out.rfind("/dev/null: option ROM of ", 0), 0U);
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
