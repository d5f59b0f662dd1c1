// Font ROMs booted in QEMU's PC (software emulation) with SeaBIOS and QEMU's VGA BIOS: the
// font shows on the screen pixel for pixel, and a ROM whose checksum is off is not run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qemu_boot.h"
#include "run_program.h"
#include "screen_check.h"
#include "temp_dir.h"

namespace {

constexpr double boot_time_limit_seconds = 30;

struct font {
    std::string name;
    std::string glyphs;
    long height;
};

font sample_font()
{
    std::string glyphs = read_file(GLYZ_SAMPLE_FONT);
    return {"the sample font", glyphs, static_cast<long>(glyphs.size() / 256)};
}

// The glyphs of a gzipped PSF1 console font with 256 glyphs: a 4-byte header (36 04, mode,
// bytes per glyph), then the glyphs.
font console_font(const std::string& path)
{
    program_run gunzip = run_program({"/bin/sh", "-c", "exec gzip -dc -- \"$1\"", "sh", path});
    const std::string& psf = gunzip.out;
    if (gunzip.exit_status != 0 || psf.size() < 4 || psf.compare(0, 2, "\x36\x04") != 0 || (psf[2] & 1) != 0) {
        ADD_FAILURE() << path << " is not a 256-glyph PSF1 font (console-setup-linux installed?)";
        return {path, "", 0};
    }
    long height = static_cast<unsigned char>(psf[3]);
    return {path, psf.substr(4, static_cast<std::size_t>(256 * height)), height};
}

std::string make_rom(const temp_dir& dir, const font& f, bool show = true)
{
    write_file(dir.file("font.bin"), f.glyphs);
    std::vector<std::string> argv = {MKFONTROM_PROGRAM, dir.file("font.bin"), dir.file("font.rom")};
    if (show) {
        argv.insert(argv.begin() + 1, "--show");
    }
    program_run made = run_program(argv);
    EXPECT_EQ(made.exit_status, 0) << made.out;
    return read_file(dir.file("font.rom"));
}

// The last byte made right again after a change elsewhere.
void correct_checksum(std::string& rom)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < rom.size(); ++i) {
        sum += static_cast<unsigned char>(rom[i]);
    }
    rom.back() = static_cast<char>((256 - (sum & 0xFFU)) & 0xFFU);
}

boot_run boot(const temp_dir& dir, const std::string& rom_path, const std::vector<boot_step>& steps)
{
    boot_request request;
    request.rom = rom_path;
    request.folder = dir.path();
    request.steps = steps;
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
    return {boot_step::monitor, "pmemsave 0x413 2 \"" + dir.file("base-memory") + "\""};
}

long base_memory_kb(const temp_dir& dir)
{
    std::string bytes = read_file(dir.file("base-memory"));
    return bytes.size() != 2
               ? -1
               : static_cast<unsigned char>(bytes[0]) | static_cast<long>(static_cast<unsigned char>(bytes[1])) << 8;
}

TEST(FontRomBoot, EveryGlyphShowsOnTheScreenPixelForPixel)
{
    const std::vector<font> fonts = {
        sample_font(),
        console_font("/usr/share/consolefonts/Lat15-VGA14.psf.gz"),
        console_font("/usr/share/consolefonts/Lat15-VGA8.psf.gz"),
    };
    for (const font& f : fonts) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.glyphs.empty());
        temp_dir dir;
        make_rom(dir, f);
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

        if (f.name == "the sample font") {
            program_run png = run_program(
                {"/bin/sh", "-c", "pnmtopng \"$1\" > \"$2\"", "sh", dir.file("screen.ppm"), BOOT_SCREEN_PNG});
            EXPECT_EQ(png.exit_status, 0) << png.err;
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
    ASSERT_GT(base_memory_kb(bare), 0);

    temp_dir dir;
    make_rom(dir, sample_font(), false);
    boot_run run = boot(dir, dir.file("font.rom"), {boot_went_on, save_base_memory_size(dir)});
    ASSERT_TRUE(run.completed) << run.seabios_log;
    EXPECT_NE(run.seabios_log.find("Running option rom at "), std::string::npos);
    EXPECT_EQ(run.debug_console, "");
    EXPECT_EQ(base_memory_kb(dir), base_memory_kb(bare));
}

TEST(FontRomBoot, TheStockVgaFontFailsTheSameCheck)
{
    // A ROM that loads no font (height 0) but draws the grid: the VGA BIOS's own font shows.
    font f = sample_font();
    temp_dir dir;
    std::string rom = make_rom(dir, f);
    ASSERT_GT(rom.size(), 8U);
    rom[6] = 0;
    correct_checksum(rom);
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
    std::string rom = make_rom(dir, sample_font());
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

}  // namespace
