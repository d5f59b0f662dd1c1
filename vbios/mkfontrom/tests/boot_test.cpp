// Font ROMs booted in QEMU's PC (software emulation) with SeaBIOS and QEMU's VGA BIOS: the
// font shows on the screen pixel for pixel, and a ROM whose checksum is off is not run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bitmap_builders.h"
#include "codepage_expectation.h"
#include "font_file.h"
#include "pc_facts.h"
#include "qemu_boot.h"
#include "rom_images.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "screen_check.h"
#include "temp_dir.h"

namespace {

constexpr double boot_time_limit_seconds = 30;

struct font {
    std::string name;
    std::string glyphs;
    long height;
    std::string file;                  // given to mkfontrom as it is; empty: the glyphs as a raw font file
    std::vector<std::string> options;  // for mkfontrom, before the others
};

font sample_font()
{
    std::string glyphs = read_file(GLYZ_SAMPLE_FONT);
    return {"the sample font", glyphs, static_cast<long>(glyphs.size() / 256), "", {}};
}

// A Debian console font, made into a ROM as it is installed, laid out for a code page as
// mkfontrom does by default or as options asks; its glyphs as the ROM must hold them, worked
// out apart from mkfontrom.
font debian_font(const std::string& path, const std::string& iconv_name = "CP437",
                 const std::vector<std::string>& options = {})
{
    console_font plain = read_console_font(path);
    codepage_characters page = characters_from_iconv(iconv_name);
    if (!plain.error.empty() || !page.error.empty()) {
        ADD_FAILURE() << plain.error << page.error;
        return {path, "", 0, "", {}};
    }
    return {path, expected_codepage_layout(plain, page).glyphs, plain.height, path, options};
}

// mkfontrom with the options, the font and dir/font.rom; the ROM's bytes.
std::string make_rom(const temp_dir& dir, const font& f, const std::vector<std::string>& options,
                     std::string* output = nullptr)
{
    std::string font_file = f.file;
    if (font_file.empty()) {
        font_file = dir.file("font.bin");
        write_file(font_file, f.glyphs);
    }
    std::vector<std::string> argv = {MKFONTROM_PROGRAM};
    argv.insert(argv.end(), f.options.begin(), f.options.end());
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {font_file, dir.file("font.rom")});
    program_run made = run_program(argv);
    EXPECT_EQ(made.exit_status, 0) << made.out;
    if (output != nullptr) {
        *output = made.out;
    }
    return read_file(dir.file("font.rom"));
}

boot_run boot(const temp_dir& dir, const std::string& rom_path, const std::vector<boot_step>& steps,
              const std::vector<std::string>& more_arguments = {})
{
    boot_request request;
    request.rom = rom_path;
    request.folder = dir.path();
    request.steps = steps;
    request.more_arguments = more_arguments;
    request.time_limit_seconds = boot_time_limit_seconds;
    return boot_qemu(request);
}

// The file name in quotes: the monitor would read a bare / as division.
boot_step screendump(const temp_dir& dir)
{
    return {boot_step::monitor, "screendump \"" + dir.file("screen.ppm") + "\""};
}

// Once every option ROM has had its turn, SeaBIOS looks for a boot device; there is none.
const boot_step boot_went_on = {boot_step::seabios_log, "No bootable device."};

// The base memory size in the BIOS data area, read back after the boot went on.
boot_step save_base_memory_size(const temp_dir& dir)
{
    return {boot_step::monitor,
            "pmemsave " + std::to_string(bios_data * 16 + base_memory_kb) + " 2 \"" + dir.file("base-memory") + "\""};
}

long memory_kb_after_boot(const temp_dir& dir)
{
    std::string bytes = read_file(dir.file("base-memory"));
    return bytes.size() != 2
               ? -1
               : static_cast<unsigned char>(bytes[0]) | static_cast<long>(static_cast<unsigned char>(bytes[1])) << 8;
}

TEST(FontRomBoot, EveryGlyphShowsOnTheScreenPixelForPixel)
{
    // A Cyrillic font laid out for Russian DOS text, and two fonts in CP437, mkfontrom's default.
    const std::vector<font> fonts = {
        sample_font(),
        debian_font("/usr/share/consolefonts/CyrKoi-VGA16.psf.gz", "CP866", {"--codepage", "866"}),
        debian_font("/usr/share/consolefonts/Lat15-VGA14.psf.gz"),
        debian_font("/usr/share/consolefonts/Lat15-VGA8.psf.gz"),
    };
    for (const font& f : fonts) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.glyphs.empty());
        temp_dir dir;
        make_rom(dir, f, {"--once", "--show"});
        // After the picture a key lets the ROM return, and the boot goes on.
        boot_run run =
            boot(dir, dir.file("font.rom"),
                 {{boot_step::debug_console, "!"}, screendump(dir), {boot_step::monitor, "sendkey ret"}, boot_went_on});
        ASSERT_TRUE(run.started) << run.qemu_output;
        ASSERT_GE(run.steps_done, 2) << "no marker within the time limit\n" << run.seabios_log;
        EXPECT_EQ(run.debug_console, "!");
        EXPECT_NE(run.seabios_log.find("Running option rom at "), std::string::npos);
        screen_image screen = read_ppm(read_file(dir.file("screen.ppm")));
        ASSERT_TRUE(screen.ok);
        // AX=1110h sets as many rows as the 400 scan lines hold.
        EXPECT_EQ(screen.width, 720);
        EXPECT_EQ(screen.height, 400 / f.height * f.height);
        grid_check check = check_grid(screen, f.glyphs, f.height);
        EXPECT_EQ(check.wrong_pixels, 0) << "first at " << check.first_wrong;
        EXPECT_TRUE(run.completed) << "the boot did not go on after the key\n" << run.seabios_log;
        std::printf("8x%ld font (%s): marker %.2f s after QEMU started\n", f.height, f.name.c_str(), run.seconds);
    }
}

TEST(FontRomBoot, BitmapFontsShowAsTheirSourcesDrawThem)
{
    // GNU Unifont's console characters as a BDF cut to each glyph's ink and as the outlines on
    // a pixel grid of fonts-unifont's unifont.otf, and Terminus as the OTB of fonts-terminus-otb
    // and as the TTF of fonts-terminus at 16 pixels: laid out for 437, each code must show the
    // glyph that unifont.hex has, and that the font reader takes from the OTB and the TTF (whose
    // glyphs font_file_tests holds against console-setup's Terminus fonts).
    const glyph_map hex = unifont_hex_glyphs("/usr/share/unifont/unifont.hex");
    ASSERT_FALSE(hex.empty()) << "unifont is needed";
    std::string list = read_file("/usr/share/bdf2psf/fontsets/Uni2.512");
    console_font unifont;
    unifont.height = 16;
    glyph_map set;
    for (std::size_t at = list.find("U+"); at != std::string::npos; at = list.find("U+", at + 2)) {
        auto c = static_cast<char32_t>(std::stoul(list.substr(at + 2, 4), nullptr, 16));
        auto found = hex.find(c);
        if (found != hex.end() && c >= 0x20 && set.count(c) == 0) {
            set[c] = found->second;
            unifont.glyph_of[c] = unifont.glyph_count++;
            unifont.glyphs += found->second;
        }
    }
    temp_dir fonts;
    write_file(fonts.file("unifont.bdf"), bdf_of(set, {}));
    codepage_characters cp437 = characters_from_iconv("CP437");
    ASSERT_EQ(cp437.error, "");
    // unifont.otf holds a glyph for every character of 437, more than the console set.
    console_font hex_of_437;
    hex_of_437.height = 16;
    for (char32_t c : cp437.of_code) {
        auto found = hex.find(c);
        if (found != hex.end() && hex_of_437.glyph_of.count(c) == 0) {
            hex_of_437.glyph_of[c] = hex_of_437.glyph_count++;
            hex_of_437.glyphs += found->second;
        }
    }
    // A Terminus file at 16 pixels as the font reader takes it, laid out for 437 by the test.
    auto terminus_as_read = [&cp437](const std::string& name, const std::string& path) {
        static font_glyphs read;
        std::vector<char32_t> wanted(std::begin(cp437.of_code), std::end(cp437.of_code));
        wanted.insert(wanted.end(), {0x25B6, 0x25C0});  // the triangles as fonts list them
        font_request request;
        request.size = 16;
        request.characters = wanted.data();
        request.character_count = static_cast<int>(wanted.size());
        EXPECT_EQ(read_font_file(path.c_str(), request, read), font_status::ok) << path;
        console_font as_read;
        as_read.height = read.height;
        as_read.glyph_count = read.glyph_count;
        as_read.glyphs.assign(reinterpret_cast<const char*>(read.bytes),
                              static_cast<std::size_t>(read.glyph_count) * static_cast<std::size_t>(read.height));
        for (int i = 0; i < read.unicode_count; ++i) {
            as_read.glyph_of.emplace(read.unicode[i].code_point, read.unicode[i].glyph);
        }
        return font{name, expected_codepage_layout(as_read, cp437).glyphs, 16, path, {"--size", "16"}};
    };
    const std::vector<font> bitmap_fonts = {
        {"unifont as BDF", expected_codepage_layout(unifont, cp437).glyphs, 16, fonts.file("unifont.bdf"), {}},
        {"unifont.otf",
         expected_codepage_layout(hex_of_437, cp437).glyphs,
         16,
         "/usr/share/fonts/opentype/unifont/unifont.otf",
         {"--size", "16"}},
        terminus_as_read("terminus as OTB", "/usr/share/fonts/opentype/terminus/terminus-normal.otb"),
        terminus_as_read("TerminusTTF", "/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf"),
    };
    for (const font& f : bitmap_fonts) {
        SCOPED_TRACE(f.name);
        temp_dir dir;
        make_rom(dir, f, {"--once", "--show"});
        boot_run run = boot(dir, dir.file("font.rom"), {{boot_step::debug_console, "!"}, screendump(dir)});
        ASSERT_TRUE(run.started) << run.qemu_output;
        ASSERT_GE(run.steps_done, 2) << "no marker within the time limit\n" << run.seabios_log;
        screen_image screen = read_ppm(read_file(dir.file("screen.ppm")));
        ASSERT_TRUE(screen.ok);
        grid_check check = check_grid(screen, f.glyphs, f.height);
        EXPECT_EQ(check.wrong_pixels, 0) << "first at " << check.first_wrong;
    }
}

// The picture beside README is the sample font's --show screen as the boot shows it today. The
// test writes today's as BOOT_SCREEN_PNG (netpbm's pnmtopng), and compares the pixels of the
// committed one, decoded by netpbm, with the screendump's.
TEST(FontRomBoot, TheCommittedScreenshotIsWhatTheBootShows)
{
    temp_dir dir;
    make_rom(dir, sample_font(), {"--once", "--show"});
    boot_run run = boot(dir, dir.file("font.rom"), {{boot_step::debug_console, "!"}, screendump(dir)});
    ASSERT_TRUE(run.completed) << run.seabios_log;
    screen_image today = read_ppm(read_file(dir.file("screen.ppm")));
    ASSERT_TRUE(today.ok);
    program_run png =
        run_program({"/bin/sh", "-c", "pnmtopng \"$1\" > \"$2\"", "sh", dir.file("screen.ppm"), BOOT_SCREEN_PNG});
    EXPECT_EQ(png.exit_status, 0) << png.err;

    program_run decoded = run_program({"/bin/sh", "-c", "pngtopnm \"$1\" | ppmtoppm", "sh", COMMITTED_SCREEN_PNG});
    ASSERT_EQ(decoded.exit_status, 0) << decoded.err;
    screen_image committed = read_ppm(decoded.out);
    ASSERT_TRUE(committed.ok);
    ASSERT_EQ(committed.width, today.width);
    ASSERT_EQ(committed.height, today.height);
    long differing = 0;
    for (std::size_t i = 0; i < today.rgb.size(); i += 3) {
        differing += today.rgb.compare(i, 3, committed.rgb, i, 3) != 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << COMMITTED_SCREEN_PNG << " is stale: " << BOOT_SCREEN_PNG
                            << " is today's screen (docs/testing.md says how to put it in place)";
}

// Heights of which the VGA BIOS has no font, and the tallest: where the mode's rows (400 / H in
// mode 3) cannot hold the grid from row 8 it moves up, and every code shows in the ROM's own
// font. No mode set could let a resident ROM load such a font again, so mkfontrom makes the
// load-once ROM for it also when --resident is asked for: it makes no calls before the grid.
TEST(FontRomBoot, TheGridShowsEveryCodeInTheFontAtEveryHeight)
{
    for (long height : {2L, 18L, 26L, 32L}) {
        const font f = {"random 8x" + std::to_string(height),
                        random_bytes(static_cast<std::size_t>(256 * height), static_cast<std::uint32_t>(height)),
                        height,
                        "",
                        {}};
        for (const char* kind : {"--once", "--resident"}) {
            SCOPED_TRACE(f.name + ", " + kind);
            temp_dir dir;
            make_rom(dir, f, {kind, "--show"});
            boot_run run = boot(dir, dir.file("font.rom"), {{boot_step::debug_console, "!"}, screendump(dir)});
            ASSERT_TRUE(run.completed) << run.seabios_log << run.debug_console;
            screen_image screen = read_ppm(read_file(dir.file("screen.ppm")));
            ASSERT_TRUE(screen.ok);
            EXPECT_EQ(screen.height, 400 / height * height);
            grid_check check = check_grid(screen, f.glyphs, f.height);
            EXPECT_EQ(check.wrong_pixels, 0) << "first at " << check.first_wrong;
            EXPECT_EQ(run.debug_console, "!");
        }
    }
}

TEST(FontRomBoot, APlainRomRunsAndGivesItsScratchMemoryBack)
{
    // SeaBIOS keeps whatever an option ROM leaves taken off the base memory size, so the size
    // after the boot tells whether the ROM gave its 8 KB back.
    temp_dir bare;
    boot_run without = boot(bare, "", {boot_went_on, save_base_memory_size(bare)});
    ASSERT_TRUE(without.completed) << without.seabios_log;
    ASSERT_GT(memory_kb_after_boot(bare), 0);

    temp_dir dir;
    make_rom(dir, sample_font(), {"--once"});
    boot_run run = boot(dir, dir.file("font.rom"), {boot_went_on, save_base_memory_size(dir)});
    ASSERT_TRUE(run.completed) << run.seabios_log;
    EXPECT_NE(run.seabios_log.find("Running option rom at "), std::string::npos);
    EXPECT_EQ(run.debug_console, "");
    EXPECT_EQ(memory_kb_after_boot(dir), memory_kb_after_boot(bare));
}

TEST(FontRomBoot, TheStockVgaFontFailsTheSameCheck)
{
    // A ROM that loads no font (height 0) but draws the grid: the VGA BIOS's own font shows.
    font f = sample_font();
    temp_dir dir;
    std::string rom = make_rom(dir, f, {"--once", "--show"});
    ASSERT_GT(rom.size(), 8U);
    rom[6] = 0;
    put_rom_correction_byte(rom);
    write_file(dir.file("stock.rom"), rom);
    boot_run run = boot(dir, dir.file("stock.rom"), {{boot_step::debug_console, "!"}, screendump(dir)});
    ASSERT_TRUE(run.completed) << run.seabios_log;
    screen_image screen = read_ppm(read_file(dir.file("screen.ppm")));
    EXPECT_EQ(screen.height, 400);
    grid_check check = check_grid(screen, f.glyphs, f.height);
    EXPECT_GT(check.wrong_pixels, 1000);
    std::printf("the stock VGA font against the sample font: %ld wrong pixels\n", check.wrong_pixels);
}

TEST(FontRomBoot, SeabiosRefusesTheRomWithItsLastByteChanged)
{
    temp_dir dir;
    std::string rom = make_rom(dir, sample_font(), {"--once", "--show"});
    ASSERT_FALSE(rom.empty());
    rom.back() = static_cast<char>(rom.back() + 1);
    write_file(dir.file("changed.rom"), rom);
    boot_run run = boot(dir, dir.file("changed.rom"), {boot_went_on});
    ASSERT_TRUE(run.completed) << run.seabios_log;
    EXPECT_NE(run.seabios_log.find(
                  "Found option rom with bad checksum: loc=0x000cc800 len=" + std::to_string(rom.size()) + " sum=1\n"),
              std::string::npos)
        << run.seabios_log;
    EXPECT_EQ(run.debug_console, "");
    std::printf("refused ROM: boot over %.2f s after QEMU started\n", run.seconds);
}

// The memory a boot leaves, saved over the monitor.
boot_step save_memory(const temp_dir& dir, const std::string& name, unsigned long address, unsigned long bytes)
{
    char range[64];
    static_cast<void>(std::snprintf(range, sizeof range, "pmemsave 0x%lx 0x%lx ", address, bytes));
    return {boot_step::monitor, range + ("\"" + dir.file(name) + "\"")};
}

// The base memory size in KB of a boot without a font ROM; how long it took to be over.
long bare_base_memory_kb(double* seconds = nullptr)
{
    temp_dir bare;
    boot_run run = boot(bare, "", {boot_went_on, save_base_memory_size(bare)});
    EXPECT_TRUE(run.completed) << run.seabios_log;
    if (seconds != nullptr) {
        *seconds = run.seconds;
    }
    return memory_kb_after_boot(bare);
}

// What a ROM with show_calls reports on port E9h before its marker:
// "int12=027Ah font=9E71:01E8h\n!".
struct call_report {
    bool ok = false;
    long memory_kb = -1;
    unsigned long font_segment = 0;
    unsigned long font_offset = 0;
};

call_report read_report(const std::string& console)
{
    call_report report;
    unsigned kb = 0;
    unsigned segment = 0;
    unsigned offset = 0;
    char end[3] = {};
    if (std::sscanf(console.c_str(), "int12=%4xh font=%4x:%4xh%2c", &kb, &segment, &offset, end) == 4 &&
        std::string(end, 2) == "\n!") {
        report = {true, static_cast<long>(kb), segment, offset};
    }
    return report;
}

const std::vector<font>& three_heights()
{
    static const std::vector<font> fonts = {
        sample_font(),
        debian_font("/usr/share/consolefonts/Lat15-VGA14.psf.gz"),
        debian_font("/usr/share/consolefonts/Lat15-VGA8.psf.gz"),
    };
    return fonts;
}

// The `--show` ROM of a resident font sets mode 3 again and loads the BIOS's own font of its
// height (AX=1114h, 1111h, 1112h) before it draws: the font still shows, INT 12h reports the
// memory taken, and AX=1130h points at the glyphs in it.
TEST(ResidentFontRomBoot, TheFontOutlastsModeSetsAndTheBiosFontLoads)
{
    long bare_kb = bare_base_memory_kb();
    ASSERT_GT(bare_kb, 600);
    for (const font& f : three_heights()) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.glyphs.empty());
        temp_dir dir;
        std::string made;
        make_rom(dir, f, {"--resident", "--show"}, &made);
        boot_run run =
            boot(dir, dir.file("font.rom"),
                 {{boot_step::debug_console, "!"}, screendump(dir), save_memory(dir, "low-memory", 0x90000, 0x10000)});
        ASSERT_TRUE(run.completed) << run.seabios_log << run.debug_console;
        screen_image screen = read_ppm(read_file(dir.file("screen.ppm")));
        ASSERT_TRUE(screen.ok);
        EXPECT_EQ(screen.height, 400 / f.height * f.height);
        grid_check check = check_grid(screen, f.glyphs, f.height);
        EXPECT_EQ(check.wrong_pixels, 0) << "first at " << check.first_wrong;

        // The block is the least whole KB that holds the handler and the glyphs after it,
        // right under the old top of base memory, and mkfontrom said how many.
        call_report report = read_report(run.debug_console);
        ASSERT_TRUE(report.ok) << run.debug_console;
        long taken_kb = bare_kb - report.memory_kb;
        EXPECT_NE(made.find(", resident in " + std::to_string(taken_kb) + " KB of base memory\n"), std::string::npos)
            << made;
        unsigned long block = static_cast<unsigned long>(report.memory_kb) * 1024;
        unsigned long glyphs = report.font_segment * 16 + report.font_offset;
        unsigned long glyphs_end = glyphs + f.glyphs.size();
        EXPECT_GT(glyphs, block);
        EXPECT_LE(glyphs_end, static_cast<unsigned long>(bare_kb) * 1024);
        EXPECT_GT(glyphs_end, static_cast<unsigned long>(bare_kb - 1) * 1024) << "a whole KB more than needed";
        std::string low = read_file(dir.file("low-memory"));
        ASSERT_EQ(low.size(), 0x10000U);
        ASSERT_TRUE(glyphs >= 0x90000 && glyphs_end <= 0xA0000);
        EXPECT_EQ(low.substr(glyphs - 0x90000, f.glyphs.size()), f.glyphs) << "AX=1130h points elsewhere";
        std::printf("resident 8x%ld font (%s): %ld KB, glyphs at %04lX:%04lX, marker %.2f s after QEMU started\n",
                    f.height, f.name.c_str(), taken_kb, report.font_segment, report.font_offset, run.seconds);
    }
}

// The same calls under a ROM that loads its font once: the BIOS's font shows, and AX=1130h
// answers the BIOS's own, so the check above can fail.
TEST(ResidentFontRomBoot, ALoadOnceRomUnderTheSameCallsFailsTheCheck)
{
    long bare_kb = bare_base_memory_kb();
    for (const font& f : three_heights()) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.glyphs.empty());
        temp_dir dir;
        std::string rom = make_rom(dir, f, {"--once", "--show"});
        ASSERT_GT(rom.size(), 8U);
        rom[7] = 3;  // show the grid, after the calls
        put_rom_correction_byte(rom);
        write_file(dir.file("calls.rom"), rom);
        boot_run run = boot(dir, dir.file("calls.rom"), {{boot_step::debug_console, "!"}, screendump(dir)});
        ASSERT_TRUE(run.completed) << run.seabios_log;
        grid_check check = check_grid(read_ppm(read_file(dir.file("screen.ppm"))), f.glyphs, f.height);
        EXPECT_GT(check.wrong_pixels, 500);
        call_report report = read_report(run.debug_console);
        ASSERT_TRUE(report.ok) << run.debug_console;
        EXPECT_EQ(report.memory_kb, bare_kb);
        EXPECT_EQ(report.font_segment, 0xC000U) << "the VGA BIOS's own font";
        std::printf("load-once 8x%ld font under the same calls: %ld wrong pixels\n", f.height, check.wrong_pixels);
    }
}

// A test's option ROM as assembled, with its parameter bytes from offset 6 on: one block, its
// sum 0.
std::string test_rom(const std::string& path, const std::string& parameters)
{
    std::string rom = read_file(path);
    EXPECT_GT(rom.size(), 6 + parameters.size());
    EXPECT_LT(rom.size(), 512U);
    rom.resize(512);
    rom[2] = 1;
    rom.replace(6, parameters.size(), parameters);
    put_rom_correction_byte(rom);
    return rom;
}

// The option ROM that calls INT 10h AX=4F02h with BX=0101h, then BX=0003h, as a program leaving
// VBE graphics does, then draws the code grid for a font of the height.
std::string vbe_caller_rom(long height)
{
    return test_rom(VBE_CALLER_BIN, {static_cast<char>(height), 1});  // the grid only
}

// A program that sets a VBE graphics mode and goes back to text through VBE: the resident font
// shows in the text mode set so, pixel for pixel; a load-once ROM's font is gone, so the check
// can fail. SeaBIOS runs the ROMs of -option-rom in the reverse order of their names, so the
// second ROM's name comes before font.rom's: it runs after it.
TEST(ResidentFontRomBoot, TheFontOutlastsAVbeModeSetBackToText)
{
    font f = sample_font();
    for (bool resident : {true, false}) {
        SCOPED_TRACE(resident ? "resident" : "load-once");
        temp_dir dir;
        make_rom(dir, f, {resident ? "--resident" : "--once"});
        write_file(dir.file("a-vbe-caller.rom"), vbe_caller_rom(f.height));
        boot_run run = boot(dir, dir.file("font.rom"), {{boot_step::debug_console, "!"}, screendump(dir)},
                            {"-option-rom", dir.file("a-vbe-caller.rom")});
        ASSERT_TRUE(run.completed) << run.seabios_log << run.debug_console;
        screen_image screen = read_ppm(read_file(dir.file("screen.ppm")));
        ASSERT_TRUE(screen.ok);
        EXPECT_EQ(screen.height, 400);
        grid_check check = check_grid(screen, f.glyphs, f.height);
        if (resident) {
            EXPECT_EQ(check.wrong_pixels, 0) << "first at " << check.first_wrong;
        } else {
            EXPECT_GT(check.wrong_pixels, 500);
        }
        std::printf("%s 8x16 font after AX=4F02h BX=0101h, BX=0003h: %ld wrong pixels\n",
                    resident ? "resident" : "load-once", check.wrong_pixels);
    }
}

// Once the boot has gone on: the screen, text memory, 40:13h and the INT 10h vector saved.
std::vector<boot_step> save_what_the_boot_left(const temp_dir& dir)
{
    return {boot_went_on, screendump(dir), save_memory(dir, "text", 0xB8000, 80 * 25 * 2), save_base_memory_size(dir),
            save_memory(dir, "int10-vector", 0x40, 4)};
}

// The address (segment x 16 + offset) of the INT 10h handler that the boot left; 0 when unsaved.
unsigned long int10_handler_left(const temp_dir& dir)
{
    std::string vector = read_file(dir.file("int10-vector"));
    auto byte = [&vector](std::size_t i) { return static_cast<unsigned long>(static_cast<unsigned char>(vector[i])); };
    return vector.size() != 4 ? 0 : (byte(2) | byte(3) << 8) * 16 + (byte(0) | byte(1) << 8);
}

// The characters of text memory, without their attributes.
std::string text_characters(const std::string& text_memory)
{
    std::string characters;
    for (std::size_t i = 0; i < text_memory.size(); i += 2) {
        characters += text_memory[i];
    }
    return characters;
}

// Base memory lowered by others before the font ROM runs (by a ROM that SeaBIOS runs first, as
// its name comes after font.rom's): with the block in the top 64 KB of conventional memory the
// ROM stays (lower, SeaBIOS clears the block before the boot, and the next INT 10h hangs); with
// less it loads the font once, says so and leaves 40:13h as it was; and when its block would
// lie below 32 KB (on the BIOS's own data) it loads nothing, and the boot still goes on.
TEST(ResidentFontRomBoot, WithLittleBaseMemoryTheFontIsLoadedOnceOrNotAtAll)
{
    struct memory_case {
        unsigned memory_kb;
        unsigned memory_after_kb;
        std::string line;  // the ROM's own, on the screen; empty: none
    };
    const memory_case cases[] = {
        {581, 576, "mkfontrom: 8x16 font loaded, resident in 5 KB of base memory"},
        {580, 580, "mkfontrom: 8x16 font loaded once, only 580 KB of base memory"},
        {37, 37, "mkfontrom: 8x16 font loaded once, only 37 KB of base memory"},
        {6, 6, ""},
    };
    font f = sample_font();
    for (const memory_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory_kb) + " KB of base memory");
        temp_dir dir;
        make_rom(dir, f, {});
        write_file(dir.file("z-low-memory.rom"), test_rom(LOW_MEMORY_BIN, {static_cast<char>(c.memory_kb & 0xFFU),
                                                                           static_cast<char>(c.memory_kb >> 8)}));
        boot_run run = boot(dir, dir.file("font.rom"), save_what_the_boot_left(dir),
                            {"-option-rom", dir.file("z-low-memory.rom")});
        ASSERT_TRUE(run.completed) << run.seabios_log;
        EXPECT_EQ(memory_kb_after_boot(dir), static_cast<long>(c.memory_after_kb));
        unsigned long handler = int10_handler_left(dir);
        if (c.memory_after_kb < c.memory_kb) {
            EXPECT_GE(handler, c.memory_after_kb * 1024UL) << "INT 10h hooked in the block";
            EXPECT_LT(handler, c.memory_kb * 1024UL) << "INT 10h hooked in the block";
        } else {
            EXPECT_EQ(handler >> 16, 0xCU) << "INT 10h left to the VGA BIOS";
        }
        std::string text = read_file(dir.file("text"));
        std::string characters = text_characters(text);
        EXPECT_NE(characters.find("Booting from "), std::string::npos) << characters;
        if (c.line.empty()) {
            EXPECT_EQ(characters.find("mkfontrom:"), std::string::npos) << characters;
        } else {
            EXPECT_NE(characters.find(c.line), std::string::npos) << characters;
        }
        // The font shows when it was loaded, and only then.
        text_check check = check_text(read_ppm(read_file(dir.file("screen.ppm"))), text, f.glyphs, f.height);
        if (c.line.empty()) {
            EXPECT_GT(check.cells.wrong_pixels, 100);
        } else {
            EXPECT_EQ(check.cells.wrong_pixels, 0) << "first at " << check.cells.first_wrong;
        }
    }
}

// Without --show the boot goes on, and what SeaBIOS writes on the screen after the ROM shows in
// the resident font; the memory stays taken.
TEST(ResidentFontRomBoot, TheBootGoesOnInTheResidentFont)
{
    double bare_seconds = 0;
    long bare_kb = bare_base_memory_kb(&bare_seconds);
    font f = sample_font();
    temp_dir dir;
    make_rom(dir, f, {});
    boot_run run = boot(dir, dir.file("font.rom"), save_what_the_boot_left(dir));
    ASSERT_TRUE(run.completed) << run.seabios_log;
    EXPECT_NE(run.seabios_log.find("Running option rom at "), std::string::npos);
    EXPECT_NE(run.seabios_log.find("Booting from "), std::string::npos) << run.seabios_log;
    EXPECT_EQ(memory_kb_after_boot(dir), bare_kb - 5);
    // The rest of POST left INT 10h hooked: the vector points into the block.
    unsigned long handler = int10_handler_left(dir);
    EXPECT_GE(handler, static_cast<unsigned long>(bare_kb - 5) * 1024);
    EXPECT_LT(handler, static_cast<unsigned long>(bare_kb) * 1024);

    std::string text = read_file(dir.file("text"));
    std::string characters = text_characters(text);
    std::size_t own_line = characters.find("mkfontrom: 8x16 font loaded, resident in 5 KB of base memory");
    std::size_t booting = characters.find("Booting from ");
    ASSERT_NE(own_line, std::string::npos) << characters;
    ASSERT_NE(booting, std::string::npos) << characters;
    EXPECT_LT(own_line, booting);
    screen_image screen = read_ppm(read_file(dir.file("screen.ppm")));
    text_check check = check_text(screen, text, f.glyphs, f.height);
    EXPECT_EQ(check.cells.wrong_pixels, 0) << "first at " << check.cells.first_wrong;
    EXPECT_GT(check.cells_checked, 100);
    // Another 8x16 font does not pass for it.
    font other = debian_font("/usr/share/consolefonts/Lat15-VGA16.psf.gz");
    EXPECT_GT(check_text(screen, text, other.glyphs, other.height).cells.wrong_pixels, 100);
    std::printf("resident ROM without --show: %ld cells of SeaBIOS's text checked; boot over %.2f s after QEMU "
                "started, %.2f s without the ROM\n",
                check.cells_checked, run.seconds, bare_seconds);
}

// The ROM of all three heights, made of console-setup's Lat15-VGA8, -VGA14 and -VGA16 as
// mkfontrom lays them out (code page 437); the glyphs of each height.
struct three_fonts {
    font by_height[3];  // 8, 14, 16
    const font& of(long height) const { return by_height[height == 8 ? 0 : height == 14 ? 1 : 2]; }
};

const three_fonts& lat15()
{
    static const three_fonts fonts = {{debian_font("/usr/share/consolefonts/Lat15-VGA8.psf.gz"),
                                       debian_font("/usr/share/consolefonts/Lat15-VGA14.psf.gz"),
                                       debian_font("/usr/share/consolefonts/Lat15-VGA16.psf.gz")}};
    return fonts;
}

// mkfontrom with the options and the three fonts (16, 8, 14: any order) into dir/font.rom.
std::string make_three_height_rom(const temp_dir& dir, const std::vector<std::string>& options,
                                  std::string* output = nullptr)
{
    std::vector<std::string> argv = {MKFONTROM_PROGRAM};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {lat15().of(16).file, lat15().of(8).file, lat15().of(14).file, dir.file("font.rom")});
    program_run made = run_program(argv);
    EXPECT_EQ(made.exit_status, 0) << made.out;
    if (output != nullptr) {
        *output = made.out;
    }
    return read_file(dir.file("font.rom"));
}

// QEMU's VGA doubles mode 13h's 320 x 200 pixels: every other pixel of every other row.
screen_image halved(const screen_image& screen)
{
    screen_image half = {screen.ok, screen.width / 2, screen.height / 2, ""};
    for (long y = 0; y < half.height; ++y) {
        for (long x = 0; x < half.width; ++x) {
            half.rgb += screen.rgb.substr(static_cast<std::size_t>((y * 2 * screen.width + x * 2) * 3), 3);
        }
    }
    return half;
}

// A far pointer as the boot sector writes it, "9D40:0116", as an address; 0 when it is not one.
unsigned long address_of(const std::string& pointer)
{
    unsigned segment = 0;
    unsigned offset = 0;
    return std::sscanf(pointer.c_str(), "%4x:%4x", &segment, &offset) == 2 ? segment * 16UL + offset : 0;
}

// A display without the 8x14 font, as on the video cards that dropped it: QEMU's own VGA BIOS
// with its 8x14 table (at 83C0h, where AX=1130h BH=02h points) zeroed and its sum put right.
std::string vga_bios_without_8x14(const temp_dir& dir)
{
    std::string bios = read_file("/usr/share/seabios/vgabios-stdvga.bin");
    constexpr std::size_t table = 0x83C0;
    EXPECT_GT(bios.size(), table + 14 * 256);
    if (bios.size() <= table + 14 * 256) {
        return "";
    }
    // Code DBh, the full block, is 14 rows of FFh in the table.
    EXPECT_EQ(bios.substr(table + 0xDB * 14, 14), std::string(14, '\xFF')) << "the 8x14 table has moved";
    bios.replace(table, 14 * 256, std::string(14 * 256, '\0'));
    put_rom_correction_byte(bios);
    write_file(dir.file("vgabios-no-8x14.bin"), bios);
    return dir.file("vgabios-no-8x14.bin");
}

// The boot sector of font_calls_boot.asm on a floppy: the calls of a DOS program to the BIOS's
// fonts in text and graphics modes, a grid after each step, then a key.
struct font_call_step {
    char letter;
    long height;    // of the font the step's grid shows
    bool graphics;  // drawn by the BIOS, in cells 8 pixels wide
    long int43;     // the height of the table INT 43h points to after it; 0: not checked
};

const font_call_step font_call_steps[] = {
    {'A', 16, false, 16},  // mode 3
    {'B', 8, false, 0},    // AX=1112h
    {'C', 14, false, 0},   // AX=1111h
    {'D', 14, false, 0},   // AX=1101h
    {'E', 16, false, 0},   // AX=1114h
    {'F', 14, true, 14},   // mode 10h
    {'G', 14, true, 14},   // AX=1122h
    {'H', 16, true, 16},   // mode 12h, AX=1124h
    {'I', 8, true, 8},     // mode 13h, AX=1123h
};

// The boot sector's run on the display that display(dir) gives (QEMU's arguments in place of
// "-vga std"), with the ROM of all three heights or without it: with it, every step's grid is
// pixel-exact in the ROM's font of its height, INT 43h and INT 1Fh point to its tables and
// AX=1130h answers them, and empty 9-dot lists; without it the 8x14 steps show no such font.
// The BIOS's own answers for BH=02h and 06h are returned (they are the same table when the BIOS
// has no 8x14).
std::pair<unsigned long, unsigned long>
expect_font_calls(const std::function<std::vector<std::string>(const temp_dir&)>& display, long bare_kb)
{
    std::pair<unsigned long, unsigned long> bios_answers;
    for (bool with_rom : {true, false}) {
        SCOPED_TRACE(with_rom ? "the ROM of all three heights" : "no font ROM");
        temp_dir dir;
        std::vector<std::string> display_arguments = display(dir);
        EXPECT_FALSE(display_arguments.empty());
        if (display_arguments.empty()) {
            return bios_answers;
        }
        std::string boot_sector = read_file(FONT_CALLS_BOOT_BIN);
        EXPECT_EQ(boot_sector.size(), 512U);
        write_file(dir.file("floppy.img"), boot_sector + std::string(1474560 - 512, '\0'));
        if (with_rom) {
            make_three_height_rom(dir, {});
        }
        std::vector<boot_step> steps;
        for (const font_call_step& step : font_call_steps) {
            steps.push_back({boot_step::debug_console, std::string(1, step.letter) + "!"});
            steps.push_back(
                {boot_step::monitor, "screendump \"" + dir.file(std::string(1, step.letter) + ".ppm") + "\""});
            steps.push_back({boot_step::monitor, "sendkey ret"});
        }
        steps.push_back(save_memory(dir, "top", 0x90000, 0x10000));
        boot_request request;
        request.rom = with_rom ? dir.file("font.rom") : "";
        request.display = display_arguments;
        request.more_arguments = {"-drive", "file=" + dir.file("floppy.img") + ",format=raw,if=floppy", "-boot", "a"};
        request.folder = dir.path();
        request.steps = steps;
        request.time_limit_seconds = 60;
        boot_run run = boot_qemu(request);
        EXPECT_TRUE(run.completed) << run.seabios_log << run.debug_console;
        if (!run.completed) {
            return bios_answers;
        }

        // "027Ah" and the answers of BH=02h..07h, then each step's INT 43h and 1Fh.
        std::vector<std::string> words;
        std::string console = run.debug_console;
        for (std::size_t at = 0; at < console.size();) {
            std::size_t end = console.find_first_of(" \n!", at);
            end = end == std::string::npos ? console.size() : end;
            if (end > at) {
                words.push_back(console.substr(at, end - at));
            }
            at = end + 1;
        }
        EXPECT_EQ(words.size(), 7 + std::size(font_call_steps) * 3) << console;
        if (words.size() != 7 + std::size(font_call_steps) * 3) {
            return bios_answers;
        }
        long kb = std::strtol(words[0].c_str(), nullptr, 16);
        std::string top = read_file(dir.file("top"));
        EXPECT_EQ(top.size(), 0x10000U);
        auto table = [&top](unsigned long address, std::size_t bytes) {
            return address >= 0x90000 && address + bytes <= 0xA0000 ? top.substr(address - 0x90000, bytes) : "";
        };
        unsigned long info[8] = {};
        for (unsigned bh = 2; bh <= 7; ++bh) {
            info[bh] = address_of(words[bh - 1]);
        }
        if (with_rom) {
            EXPECT_EQ(kb, bare_kb - 10);
            EXPECT_EQ(table(info[2], 14 * 256), lat15().of(14).glyphs);
            EXPECT_EQ(table(info[3], 8 * 256), lat15().of(8).glyphs);
            EXPECT_EQ(info[4], info[3] + 128 * 8);
            EXPECT_EQ(table(info[6], 16 * 256), lat15().of(16).glyphs);
            for (unsigned bh : {5U, 7U}) {
                EXPECT_EQ(table(info[bh], 1), std::string(1, '\0')) << "a 9-dot list of no entries at BH=" << bh;
            }
            for (unsigned long address : info) {
                EXPECT_TRUE(address == 0 || address >= static_cast<unsigned long>(kb) * 1024) << "in the block";
            }
        } else {
            EXPECT_EQ(kb, bare_kb);
            EXPECT_EQ(info[2] >> 16, 0xCU) << "the VGA BIOS's own 8x14";
            bios_answers = {info[2], info[6]};
        }
        for (std::size_t i = 0; i < std::size(font_call_steps); ++i) {
            const font_call_step& step = font_call_steps[i];
            SCOPED_TRACE(std::string("step ") + step.letter);
            screen_image screen = read_ppm(read_file(dir.file(std::string(1, step.letter) + ".ppm")));
            EXPECT_TRUE(screen.ok);
            if (step.graphics && screen.width == 640 && screen.height == 400 && step.height == 8) {
                screen = halved(screen);  // mode 13h
            }
            const font& f = lat15().of(step.height);
            grid_check check = check_grid(screen, f.glyphs, f.height, step.graphics ? 8 : cell_width);
            unsigned long int43 = address_of(words[7 + i * 3]);
            unsigned long int1f = address_of(words[8 + i * 3]);
            if (with_rom) {
                EXPECT_EQ(check.wrong_pixels, 0) << "first at " << check.first_wrong;
                if (step.int43 != 0) {
                    EXPECT_EQ(int43, step.int43 == 14 ? info[2] : step.int43 == 8 ? info[3] : info[6]);
                }
                EXPECT_EQ(int1f, info[4]) << "the 8x8 table's upper half";
            } else if (step.height == 14) {
                EXPECT_GT(check.wrong_pixels, 1000);
            }
            std::printf("%s, step %c (8x%ld%s): %ld wrong pixels\n", with_rom ? "ROM" : "no ROM", step.letter,
                        step.height, step.graphics ? ", graphics" : "", check.wrong_pixels);
        }
    }
    return bios_answers;
}

// On a VGA BIOS without its 8x14 font (QEMU's own with the table zeroed), a DOS program's calls
// after the boot (AX=1111h, 1101h, 1122h, mode 10h, and the 8x8 and 8x16 ones) show the resident
// ROM's fonts pixel for pixel in every text and graphics mode; without the ROM they do not.
TEST(AllHeightsFontRomBoot, ADosProgramGetsTheRomsFontsOnACardWithoutAnEightByFourteen)
{
    auto without_8x14 = [](const temp_dir& dir) {
        std::string vga_bios = vga_bios_without_8x14(dir);
        return vga_bios.empty() ? std::vector<std::string>{}
                                : std::vector<std::string>{"-vga", "none", "-device", "VGA,romfile=" + vga_bios};
    };
    expect_font_calls(without_8x14, bare_base_memory_kb());
}

// The same on real video BIOSes of cards that dropped the 8x14 font (AX=1130h BH=02h answers
// their 8x16 table), as QEMU's ISA VGA runs them (the dump, used in place, as vgabios.bin of
// the folder that -L names).
TEST(AllHeightsFontRomBoot, ADosProgramGetsTheRomsFontsOnVendorBiosesWithoutAnEightByFourteen)
{
    const std::string samples = std::string(PROJECT_SOURCE_DIR) + "/../shared/vbios-samples";
    if (!std::filesystem::is_directory(samples)) {
        GTEST_SKIP() << "skipped: no " << samples;
    }
    long bare_kb = bare_base_memory_kb();
    for (const char* name : {"G400.ROM", "ATI.X550.128.040512.rom", "Asus.6200.16.050106.rom"}) {
        SCOPED_TRACE(name);
        const std::string image = samples + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(image));
        auto vendor = [&image](const temp_dir& dir) {
            std::filesystem::create_directory(dir.file("vga"));
            std::filesystem::create_symlink(image, dir.file("vga/vgabios.bin"));
            return std::vector<std::string>{"-vga", "none", "-device", "isa-vga", "-L", dir.file("vga")};
        };
        std::pair<unsigned long, unsigned long> answers = expect_font_calls(vendor, bare_kb);
        EXPECT_EQ(answers.first, answers.second) << "BH=02h answers the 8x16 table: the BIOS has no 8x14";
    }
}

// --show on the ROM of all three heights: the grid in 8, 14 and 16 lines in turn, after the
// calls that load the BIOS's font of each; each pixel-exact, each AX=1130h answer in the block.
TEST(AllHeightsFontRomBoot, ShowShowsEachHeightInTurn)
{
    temp_dir dir;
    make_three_height_rom(dir, {"--show"});
    std::vector<boot_step> steps;
    for (long i = 1; i <= 3; ++i) {
        steps.push_back({boot_step::debug_console, "!", i});
        steps.push_back({boot_step::monitor, "screendump \"" + dir.file(std::to_string(i) + ".ppm") + "\""});
        steps.push_back({boot_step::monitor, "sendkey ret"});
    }
    steps.push_back(boot_went_on);
    boot_run run = boot(dir, dir.file("font.rom"), steps);
    ASSERT_TRUE(run.completed) << run.seabios_log << run.debug_console;
    long i = 0;
    std::size_t at = 0;
    for (long height : {8L, 14L, 16L}) {
        SCOPED_TRACE("8x" + std::to_string(height));
        ++i;
        screen_image screen = read_ppm(read_file(dir.file(std::to_string(i) + ".ppm")));
        ASSERT_TRUE(screen.ok);
        EXPECT_EQ(screen.height, 400 / height * height);
        grid_check check = check_grid(screen, lat15().of(height).glyphs, height);
        EXPECT_EQ(check.wrong_pixels, 0) << "first at " << check.first_wrong;
        std::size_t end = run.debug_console.find('!', at);
        ASSERT_NE(end, std::string::npos);
        call_report report = read_report(run.debug_console.substr(at, end + 1 - at));
        at = end + 1;
        ASSERT_TRUE(report.ok) << run.debug_console;
        EXPECT_GT(report.font_segment, 0x9000U) << "the ROM's table";
    }
}

// With --pci the ROM carries a PCI data structure: in the expansion ROM socket of QEMU's e1000
// network card (8086:100Eh) SeaBIOS runs it and the boot goes on in its font; with another
// card's IDs SeaBIOS skips it, so the same check fails.
TEST(AllHeightsFontRomBoot, RunsFromANetworkCardsRomSocketWhenItNamesTheCard)
{
    struct card_case {
        const char* ids;
        bool runs;
    };
    const card_case cases[] = {{"8086:100E", true}, {"8086:100F", false}, {"10EC:8139", false}};
    for (const card_case& c : cases) {
        SCOPED_TRACE(c.ids);
        temp_dir dir;
        make_three_height_rom(dir, {"--pci", c.ids});
        boot_request request;
        request.folder = dir.path();
        request.more_arguments = {"-nic", "none", "-device", "e1000,romfile=" + dir.file("font.rom")};
        request.steps = save_what_the_boot_left(dir);
        request.time_limit_seconds = boot_time_limit_seconds;
        boot_run run = boot_qemu(request);
        ASSERT_TRUE(run.completed) << run.seabios_log;
        std::string text = read_file(dir.file("text"));
        std::string characters = text_characters(text);
        bool line =
            characters.find("mkfontrom: 8x8, 8x14, 8x16 loaded, resident in 10 KB of base memory") != std::string::npos;
        EXPECT_EQ(line, c.runs) << characters;
        text_check check = check_text(read_ppm(read_file(dir.file("screen.ppm"))), text, lat15().of(16).glyphs, 16);
        EXPECT_GT(check.cells_checked, 50);
        if (c.runs) {
            EXPECT_EQ(check.cells.wrong_pixels, 0) << "first at " << check.cells.first_wrong;
        } else {
            EXPECT_GT(check.cells.wrong_pixels, 20) << "Lat15-VGA16 is close to the VGA BIOS's own, not equal";
        }
        std::printf("ROM for %s in the e1000's socket: %s, %ld wrong pixels\n", c.ids, line ? "run" : "skipped",
                    check.cells.wrong_pixels);
    }
}

}  // namespace
