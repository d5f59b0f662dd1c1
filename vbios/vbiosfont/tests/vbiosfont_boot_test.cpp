// Every VGA BIOS image of Debian's seabios package booted in QEMU's PC (software emulation) as
// the display's ROM, as it comes and after `vbiosfont put`, with a boot sector that asks INT 10h
// AX=1130h where the fonts are and then shows every code in the BIOS's own mode, after a mode
// set, in 80 x 50 and 80 x 28, and in a graphics mode with each graphics font (font_screens.asm).
// find agrees with the BIOS's answers before and after put; the new fonts show pixel for pixel,
// and the original fonts fail the same check. A copy of the shadow taken after boot is the copy
// that put refuses; an image whose sum is off is refused by SeaBIOS itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "codepage_expectation.h"
#include "qemu_boot.h"
#include "run_program.h"
#include "screen_check.h"
#include "seabios_images.h"
#include "temp_dir.h"

// A test's name and its failures name the image.
void PrintTo(const seabios_image& image, std::ostream* out)
{
    *out << image.name;
}

namespace {

constexpr double boot_time_limit_seconds = 60;
const std::string fonts_folder = "/usr/share/consolefonts/";
// Fonts of the three heights whose glyphs differ from the BIOS's own.
const std::string font_8 = fonts_folder + "Lat15-VGA8.psf.gz";
const std::string font_14 = fonts_folder + "Lat15-VGA14.psf.gz";
const std::string font_16 = fonts_folder + "Lat15-VGA16.psf.gz";

program_run vbiosfont(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {VBIOSFONT_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_program(argv);
}

// A gzipped PSF1 font's glyphs, taken the plain way: a 4-byte header, then 256 glyphs.
std::string glyphs_of(const std::string& path)
{
    program_run gunzip = run_program({"/bin/sh", "-c", "exec gzip -dc -- \"$1\"", "sh", path});
    const std::string& psf = gunzip.out;
    if (gunzip.exit_status != 0 || psf.size() < 4 || psf.compare(0, 2, "\x36\x04") != 0) {
        ADD_FAILURE() << path << " is not a PSF1 font (console-setup-linux installed?)";
        return "";
    }
    auto height = static_cast<unsigned char>(psf[3]);
    return psf.substr(4, 256U * height);
}

// The font places by their INT 10h AX=1130h codes: 02h 8x14, 03h 8x8, 04h its upper half,
// 05h the 9x14 list, 06h 8x16, 07h the 9x16 list; "C000:73C0" each.
using font_places = std::map<int, std::string>;

font_places places_from_bios(const std::string& console)
{
    font_places places;
    unsigned code = 0;
    unsigned segment = 0;
    unsigned offset = 0;
    for (std::size_t at = 0; at < console.size();) {
        std::size_t end = console.find('\n', at);
        if (end == std::string::npos) {
            break;
        }
        if (std::sscanf(console.substr(at, end - at).c_str(), "%2x %4x:%4x", &code, &segment, &offset) == 3) {
            char place[16];
            static_cast<void>(std::snprintf(place, sizeof place, "%04X:%04X", segment, offset));
            places[static_cast<int>(code)] = place;
        }
        at = end + 1;
    }
    return places;
}

font_places places_from_find(const std::string& out)
{
    font_places places;
    int height = 0;
    unsigned long offset = 0;
    char width = 0;
    for (std::size_t at = 0; at < out.size();) {
        std::size_t end = out.find('\n', at);
        end = end == std::string::npos ? out.size() : end;
        if (std::sscanf(out.substr(at, end - at).c_str(), "%cx%d at 0x%lx", &width, &height, &offset) == 3) {
            auto place = [](unsigned long o) {
                char text[16];
                static_cast<void>(std::snprintf(text, sizeof text, "C000:%04lX", o));
                return std::string(text);
            };
            bool nine = width == '9';
            if (height == 8 && !nine) {
                places[3] = place(offset);
                places[4] = place(offset + 0x400);
            }
            if (height == 14) {
                places[nine ? 5 : 2] = place(offset);
            }
            if (height == 16) {
                places[nine ? 7 : 6] = place(offset);
            }
        }
        at = end + 1;
    }
    return places;
}

std::string describe(const font_places& places)
{
    std::string text;
    for (const auto& [code, place] : places) {
        char one[32];
        static_cast<void>(std::snprintf(one, sizeof one, "%02Xh %s; ", code, place.c_str()));
        text += one;
    }
    return text;
}

// What one screen shows: the font of its cells and their width in pixels.
struct screen_kind {
    char marker;
    int height;
    long cell_pixels;
    long width;
    long lines;
};

// The screens of font_screens.asm, in order.
std::vector<screen_kind> screens_of(const seabios_image& image)
{
    if (image.framebuffer_only) {
        // Text drawn into the framebuffer, from the 8x16 table, in cells of 8 pixels.
        long width = image.name == "ramfb" ? 1024 : 1280;
        long lines = image.name == "ramfb" ? 768 : 800;
        return {{'a', 16, 8, width, lines}, {'b', 16, 8, width, lines}};
    }
    return {{'a', 16, 9, 720, 400}, {'b', 16, 9, 720, 400}, {'c', 8, 9, 720, 400}, {'d', 14, 9, 720, 392},
            {'e', 8, 8, 640, 480},  {'f', 14, 8, 640, 480}, {'g', 16, 8, 640, 480}};
}

struct boot_result {
    boot_run run;
    std::vector<grid_check> checks;  // one for each screen
};

// Boots with the ROM as the display's ROM and the font screens' boot sector on a disk; checks
// each screen against the glyphs of its height. Saves the shadow copy of the ROM at the end
// into dir/shadow.rom.
boot_result boot_with(const seabios_image& image, const temp_dir& dir, const std::string& rom,
                      const std::map<int, std::string>& glyphs)
{
    std::string rom_path = dir.file("display.rom");
    std::string folder_name = folder_rom_name(image);
    if (!folder_name.empty()) {
        rom_path = dir.file(folder_name);
    }
    write_file(rom_path, rom);
    write_file(dir.file("screens.img"), read_file(FONT_SCREENS_BIN));
    boot_request request;
    request.display = display_arguments(image, rom_path, dir.path());
    request.more_arguments = {"-drive", "file=" + dir.file("screens.img") + ",format=raw,if=ide"};
    request.folder = dir.path();
    request.time_limit_seconds = boot_time_limit_seconds;
    std::vector<screen_kind> screens = screens_of(image);
    for (const screen_kind& s : screens) {
        request.steps.push_back({boot_step::debug_console, std::string("<") + s.marker + ">"});
        request.steps.push_back(
            {boot_step::monitor, "screendump \"" + dir.file(std::string("screen-") + s.marker + ".ppm") + "\""});
        request.steps.push_back({boot_step::monitor, "sendkey ret"});
    }
    char save[96];
    static_cast<void>(std::snprintf(save, sizeof save, "pmemsave 0xc0000 %zu ", rom.size()));
    request.steps.push_back({boot_step::monitor, save + ("\"" + dir.file("shadow.rom") + "\"")});
    boot_result result;
    result.run = boot_qemu(request);
    for (const screen_kind& s : screens) {
        screen_image screen = read_ppm(read_file(dir.file(std::string("screen-") + s.marker + ".ppm")));
        EXPECT_EQ(screen.width, s.width) << s.marker;
        EXPECT_EQ(screen.height, s.lines) << s.marker;
        result.checks.push_back(check_grid(screen, glyphs.at(s.height), s.height, s.cell_pixels));
    }
    return result;
}

// Every screen of the boot showed the glyphs it was checked against, pixel for pixel.
void expect_every_screen_right(const seabios_image& image, const boot_result& boot)
{
    std::vector<screen_kind> screens = screens_of(image);
    for (std::size_t s = 0; s < screens.size(); ++s) {
        EXPECT_EQ(boot.checks[s].wrong_pixels, 0)
            << "screen <" << screens[s].marker << ">, first at " << boot.checks[s].first_wrong;
    }
}

class SeabiosImage : public testing::TestWithParam<seabios_image> {};

std::string image_name(const testing::TestParamInfo<seabios_image>& info)
{
    std::string name = info.param.name;
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

std::map<int, std::string> new_glyphs()
{
    return {{8, glyphs_of(font_8)}, {14, glyphs_of(font_14)}, {16, glyphs_of(font_16)}};
}

TEST_P(SeabiosImage, FindAgreesWithTheBiosAndTheFontsOfPutShowPixelForPixel)
{
    const seabios_image& image = GetParam();
    temp_dir dir;
    std::string original = read_file(seabios_path(image));
    program_run found = vbiosfont({"find", seabios_path(image)});
    ASSERT_EQ(found.exit_status, 0) << found.out;
    // In the fonts' own order, which differs from the BIOS's.
    program_run put =
        vbiosfont({"put", "--codepage", "font", seabios_path(image), dir.file("new.rom"), font_8, font_14, font_16});
    ASSERT_EQ(put.exit_status, 0) << put.out;
    std::string made = read_file(dir.file("new.rom"));
    program_run found_after = vbiosfont({"find", dir.file("new.rom")});
    ASSERT_EQ(found_after.exit_status, 0) << found_after.out;
    EXPECT_EQ(describe(places_from_find(found_after.out)), describe(places_from_find(found.out)));

    boot_result boot = boot_with(image, dir, made, new_glyphs());
    ASSERT_TRUE(boot.run.completed) << "steps done: " << boot.run.steps_done << "\n"
                                    << boot.run.debug_console << boot.run.seabios_log;
    font_places from_bios = places_from_bios(boot.run.debug_console);
    EXPECT_EQ(from_bios.size(), 6U);
    EXPECT_EQ(describe(from_bios), describe(places_from_find(found_after.out)));
    expect_every_screen_right(image, boot);
    std::vector<screen_kind> screens = screens_of(image);
    std::printf("%s: %zu screens after put, the first %.2f s after QEMU started\n", image.name.c_str(), screens.size(),
                boot.run.seconds);
}

TEST_P(SeabiosImage, TheOriginalFailsTheSameCheckAndItsShadowIsACopyPutRefuses)
{
    const seabios_image& image = GetParam();
    temp_dir dir;
    std::string original = read_file(seabios_path(image));
    boot_result boot = boot_with(image, dir, original, new_glyphs());
    ASSERT_TRUE(boot.run.completed) << boot.run.debug_console << boot.run.seabios_log;
    program_run found = vbiosfont({"find", seabios_path(image)});
    EXPECT_EQ(describe(places_from_bios(boot.run.debug_console)), describe(places_from_find(found.out)));
    std::vector<screen_kind> screens = screens_of(image);
    for (std::size_t s = 0; s < screens.size(); ++s) {
        EXPECT_GT(boot.checks[s].wrong_pixels, 500) << "screen <" << screens[s].marker << ">";
        std::printf("%s, screen <%c>: %ld wrong pixels\n", image.name.c_str(), screens[s].marker,
                    boot.checks[s].wrong_pixels);
    }

    // The shadow copy after POST: the BIOS changed it; find says so and put will not take it.
    std::string shadow = read_file(dir.file("shadow.rom"));
    ASSERT_EQ(shadow.size(), original.size());
    EXPECT_NE(shadow, original);
    program_run said = vbiosfont({"find", dir.file("shadow.rom")});
    char flag[120];
    static_cast<void>(std::snprintf(flag, sizeof flag,
                                    "\nThe flag at 0x%04lX that says the init has run is set: a copy taken after",
                                    image.init_flag));
    EXPECT_NE(said.out.find(flag), std::string::npos) << said.out;
    program_run refused = vbiosfont({"put", dir.file("shadow.rom"), dir.file("out.rom"), font_16});
    EXPECT_EQ(refused.exit_status, 7) << refused.out;
    EXPECT_FALSE(file_exists(dir.file("out.rom")));
}

INSTANTIATE_TEST_SUITE_P(Debian, SeabiosImage, testing::ValuesIn(seabios_images()), image_name);

TEST(VbiosfontBoot, CyrillicFontsLaidOutForCodePage866ShowItsText)
{
    // Debian's KOI8-ordered Cyrillic console fonts put in as code page 866, which a Russian DOS
    // text is written in: each code shows the glyph of its CP866 character, in every screen.
    const seabios_image& image = seabios_images()[0];
    temp_dir dir;
    std::map<int, std::string> glyphs;
    codepage_characters cp866 = characters_from_iconv("IBM866");
    ASSERT_EQ(cp866.error, "");
    std::vector<std::string> fonts;
    for (int height : {8, 14, 16}) {
        std::string font = fonts_folder + "CyrKoi-VGA" + std::to_string(height) + ".psf.gz";
        glyphs[height] = expected_codepage_layout(read_console_font(font), cp866).glyphs;
        ASSERT_EQ(glyphs[height].size(), 256U * static_cast<unsigned>(height)) << font;
        fonts.push_back(font);
    }
    // The BIOS's own glyphs are code page 437's: many codes differ.
    std::string original = read_file(seabios_path(image));
    EXPECT_NE(original.substr(static_cast<std::size_t>(image.table_16), 4096), glyphs[16]);
    program_run put =
        vbiosfont({"put", "--codepage", "866", seabios_path(image), dir.file("new.rom"), fonts[0], fonts[1], fonts[2]});
    ASSERT_EQ(put.exit_status, 0) << put.out;
    boot_result boot = boot_with(image, dir, read_file(dir.file("new.rom")), glyphs);
    ASSERT_TRUE(boot.run.completed) << boot.run.debug_console << boot.run.seabios_log;
    expect_every_screen_right(image, boot);
}

TEST(VbiosfontBoot, FontsPutThenPackedShowAsPut)
{
    // put, then pack with each routine: at boot the init code unpacks the image with its new
    // fonts, and every screen shows them; INT 10h AX=1130h points where find found them.
    const seabios_image& image = seabios_images()[0];
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "unpack_fast" : "unpack_small");
        temp_dir dir;
        program_run put = vbiosfont(
            {"put", "--codepage", "font", seabios_path(image), dir.file("new.rom"), font_8, font_14, font_16});
        ASSERT_EQ(put.exit_status, 0) << put.out;
        std::vector<std::string> pack = {"pack", dir.file("new.rom"), dir.file("packed.rom")};
        if (fast) {
            pack.insert(pack.begin() + 1, "--fast");
        }
        program_run packed = vbiosfont(pack);
        ASSERT_EQ(packed.exit_status, 0) << packed.out;
        std::string rom = read_file(dir.file("packed.rom"));
        EXPECT_LE(rom.size(), 39936U / 2);
        boot_result boot = boot_with(image, dir, rom, new_glyphs());
        ASSERT_TRUE(boot.run.completed) << boot.run.debug_console << boot.run.seabios_log;
        program_run found = vbiosfont({"find", dir.file("new.rom")});
        EXPECT_EQ(describe(places_from_bios(boot.run.debug_console)), describe(places_from_find(found.out)));
        expect_every_screen_right(image, boot);
    }
}

TEST(VbiosfontBoot, SeabiosRefusesAnImageWhoseSumIsOff)
{
    const seabios_image& image = seabios_images()[0];
    temp_dir dir;
    program_run put = vbiosfont({"put", seabios_path(image), dir.file("new.rom"), font_16});
    ASSERT_EQ(put.exit_status, 0) << put.out;
    std::string made = read_file(dir.file("new.rom"));
    made.back() = static_cast<char>(made.back() + 1);
    write_file(dir.file("off.rom"), made);
    boot_request request;
    request.display = display_arguments(image, dir.file("off.rom"), dir.path());
    request.folder = dir.path();
    request.steps = {{boot_step::seabios_log, "Scan for option roms"}};
    request.time_limit_seconds = boot_time_limit_seconds;
    boot_run run = boot_qemu(request);
    ASSERT_TRUE(run.completed) << run.seabios_log;
    EXPECT_NE(run.seabios_log.find("Found option rom with bad checksum: loc=0x000c0000 len=39936 sum=1\n"),
              std::string::npos)
        << run.seabios_log;
    EXPECT_EQ(run.seabios_log.find("Start SeaVGABIOS"), std::string::npos) << run.seabios_log;
}

}  // namespace

namespace {

// Vendors' VGA BIOSes among ../shared/vbios-samples (used in place; the tests say they were
// skipped where the folder is not) that POST in QEMU as an ISA VGA's BIOS (-device isa-vga -L DIR,
// the image as DIR/vgabios.bin) and answer INT 10h AX=1130h: about three in four of those with
// font tables; the others stop before their init ends in QEMU, or answer 0000:0000 (their chip
// not found), and are left out here.
const std::string vendor_samples = std::string(PROJECT_SOURCE_DIR) + "/../shared/vbios-samples";
const char* const booting_vendor_bioses[] = {
    "ATI.X550.128.040512.rom",
    "CLGD5442.ROM",
    "Commodore386SX-25_AVGA2.bin",
    "Elsa.FireGLV3200.128.040910.rom",
    "FujitsuSiemens.X300Mobility.32.050608.rom",
    "G400.ROM",
    "GENOA.ROM",
    "M64GX.ROM",
    "MGAMIL2.ROM",
    "MIROV968.ROM",
    "NCR_VLB_VGA_CL-GD5428-80QC-A.bin",
    "OakTechnolgyVGA-KO77.bin",
    "QuadtelS3_86C801_86C805EnhancedVGABIOS-Version2.13.01.bin",
    "R128GL.ROM",
    "RIVA128A.ROM",
    "S3T64V2.ROM",
    "TNT2M64.ROM",
    "TSVGA9020-12ET4000ISAVGA.bin",
    "V7MERC.ROM",
    "XGA.ROM",
    "ibmjap.rom",
    "tvga-d3.0.rom",
    "tvga8800cs.bin",
    "tvga8800cs_2.bin",
    "tvga9000a_d211.bin",
    "tvga9000a_d301.bin",
    "tvga9000a_japan.vbi",
    "tvga9000i-2.vbi",
    "video_seven_vega_vga_62L1989V5_435-0016-47.bin",
};

// Those whose text QEMU's VGA does not show (their mode 3 is a mode of their own chip's, 640
// pixels wide), and EGA BIOSes, whose modes QEMU's VGA does not set as an EGA would: only their
// answers to AX=1130h are checked.
const char* const answering_vendor_bioses[] = {
    "BLADEXP.VBI",
    "MORSE_KP800_CL-GD520A-32PC-B.bin",
    "NSILogic-SmartEGAPlus-04-086-01Rev1.45-U21.bin",
    "genoa-ega-2.41.rom",
    "wd-pega.rom",
};

// The first image of a dump, which the ISA VGA maps at C0000h.
std::string vendor_image(const std::string& name)
{
    std::string file = read_file(vendor_samples + "/" + name);
    std::size_t bytes = file.size() >= 3 ? static_cast<unsigned char>(file[2]) * 512U : 0;
    return file.substr(0, std::min(bytes, file.size()));
}

// The places the BIOS answers for the codes of the tables and lists find names: AX=1130h also
// answers for heights the BIOS has no table of (BH=02h gives the 8x16 table then).
font_places answered_for(const font_places& from_bios, const font_places& from_find)
{
    font_places places;
    for (const auto& [code, place] : from_find) {
        auto answer = from_bios.find(code);
        places[code] = answer != from_bios.end() ? answer->second : "none";
    }
    return places;
}

// Boots the vendor's image as the ISA VGA's BIOS and checks every screen of font_screens
// against the glyphs of its font: the first two (the mode the BIOS left, then mode 3 set again)
// by the height and width the BIOS's text mode has on QEMU's VGA (400 lines: 16, 350: 14; 720
// pixels: cells of 9), then 80 x 50, 80 x 28 and mode 12h with each graphics font.
constexpr int vendor_screens = 7;
// The screens of font_screens.asm and the height of the font each draws with; the first two in
// the BIOS's text mode, whose cells the screen's size tells.
constexpr char vendor_markers[vendor_screens + 1] = "abcdefg";
constexpr int vendor_heights[vendor_screens] = {0, 0, 8, 14, 8, 14, 16};

struct vendor_boot {
    boot_run run;
    grid_check checks[vendor_screens];
    long cell_pixels[vendor_screens];
    bool graphics_as_asked[vendor_screens];  // the graphics screens: 640 x 480, as mode 12h is
};

vendor_boot boot_vendor(const temp_dir& dir, const std::string& rom, const std::map<int, std::string>& glyphs)
{
    write_file(dir.file("vgabios.bin"), rom);
    write_file(dir.file("screens.img"), read_file(FONT_SCREENS_BIN));
    boot_request request;
    request.display = {"-vga", "none", "-device", "isa-vga", "-L", dir.path()};
    request.more_arguments = {"-drive", "file=" + dir.file("screens.img") + ",format=raw,if=ide"};
    request.folder = dir.path();
    request.time_limit_seconds = boot_time_limit_seconds;
    for (char marker : std::string(vendor_markers)) {
        request.steps.push_back({boot_step::debug_console, std::string("<") + marker + ">"});
        request.steps.push_back(
            {boot_step::monitor, "screendump \"" + dir.file(std::string("screen-") + marker + ".ppm") + "\""});
        request.steps.push_back({boot_step::monitor, "sendkey ret"});
    }
    vendor_boot boot;
    boot.run = boot_qemu(request);
    for (int s = 0; s < vendor_screens; ++s) {
        screen_image screen = read_ppm(read_file(dir.file(std::string("screen-") + vendor_markers[s] + ".ppm")));
        int height = vendor_heights[s] != 0 ? vendor_heights[s] : screen.height == 350 ? 14 : 16;
        boot.cell_pixels[s] = screen.width == 720 ? 9 : 8;
        boot.checks[s] = check_grid(screen, glyphs.at(height), height, boot.cell_pixels[s]);
        boot.graphics_as_asked[s] = s < 4 || (screen.width == 640 && screen.height == 480);
    }
    return boot;
}

class VendorBios : public testing::TestWithParam<const char*> {};

TEST_P(VendorBios, FindAgreesWithTheBiosAndPutFontsShowInEveryScreen)
{
    struct stat st;
    if (stat(vendor_samples.c_str(), &st) != 0) {
        GTEST_SKIP() << "skipped: no " << vendor_samples;
    }
    temp_dir dir;
    std::string original = vendor_image(GetParam());
    write_file(dir.file("original.rom"), original);
    program_run found = vbiosfont({"find", dir.file("original.rom")});
    ASSERT_EQ(found.exit_status, 0) << found.out;
    font_places from_find = places_from_find(found.out);

    // As the vendor made it: the BIOS answers where find found every table and list, and its
    // text shows its own glyphs, 9-dot alternates and all, not the new ones.
    vendor_boot before = boot_vendor(dir, original, new_glyphs());
    ASSERT_TRUE(before.run.completed) << before.run.debug_console << before.run.seabios_log;
    EXPECT_EQ(describe(answered_for(places_from_bios(before.run.debug_console), from_find)), describe(from_find));
    EXPECT_GT(before.checks[1].wrong_pixels, 500);

    // Put: a font of each height the BIOS has a table of, the lists of those heights emptied.
    std::vector<std::string> put_arguments = {"put", "--codepage", "font", dir.file("original.rom"),
                                              dir.file("new.rom")};
    for (auto [code, font] : {std::pair{3, font_8}, {2, font_14}, {6, font_16}}) {
        if (from_find.count(code) > 0) {
            put_arguments.push_back(font);
        }
    }
    program_run put = vbiosfont(put_arguments);
    ASSERT_EQ(put.exit_status, 0) << put.out;
    vendor_boot after = boot_vendor(dir, read_file(dir.file("new.rom")), new_glyphs());
    ASSERT_TRUE(after.run.completed) << after.run.debug_console << after.run.seabios_log;
    EXPECT_EQ(describe(answered_for(places_from_bios(after.run.debug_console), from_find)), describe(from_find));
    for (int s = 0; s < vendor_screens; ++s) {
        std::printf("%s, screen <%c> (cells of %ld pixels): %ld wrong pixels before put, %ld after\n", GetParam(),
                    vendor_markers[s], after.cell_pixels[s], before.checks[s].wrong_pixels,
                    after.checks[s].wrong_pixels);
        // A BIOS without an 8x14 table draws its 14-line screens from another table, and one
        // whose mode 12h QEMU's VGA does not show as 640 x 480 shows no graphics font to check.
        if ((vendor_heights[s] == 14 && from_find.count(2) == 0) || !after.graphics_as_asked[s]) {
            continue;
        }
        EXPECT_GT(before.checks[s].wrong_pixels, 100) << "screen " << vendor_markers[s];
        // Every code shows the new glyph, none the vendor's 9-dot alternate in the 9-dot modes.
        EXPECT_EQ(after.checks[s].wrong_pixels, 0)
            << "screen " << vendor_markers[s] << ": " << after.checks[s].first_wrong;
    }
}

class VendorBiosAnswer : public testing::TestWithParam<const char*> {};

TEST_P(VendorBiosAnswer, FindAgreesWithTheBios)
{
    struct stat st;
    if (stat(vendor_samples.c_str(), &st) != 0) {
        GTEST_SKIP() << "skipped: no " << vendor_samples;
    }
    temp_dir dir;
    std::string original = vendor_image(GetParam());
    write_file(dir.file("original.rom"), original);
    program_run found = vbiosfont({"find", dir.file("original.rom")});
    ASSERT_EQ(found.exit_status, 0) << found.out;
    font_places from_find = places_from_find(found.out);
    vendor_boot boot = boot_vendor(dir, original, new_glyphs());
    ASSERT_TRUE(boot.run.completed) << boot.run.debug_console << boot.run.seabios_log;
    EXPECT_EQ(describe(answered_for(places_from_bios(boot.run.debug_console), from_find)), describe(from_find));
}

// What vendors' 9-dot lists do to a font put in without emptying them: Cyrillic text as code
// page 866 in IBM's and Cirrus Logic's BIOSes shows six letters (С Ы Э Ю л м) as the vendor's
// æ ¢ ¥ ₧ ½ ¼ in mode 3, and Latin fonts keep IBM's 0 M T V W X Y Z. With the lists emptied
// every code shows the CP866 glyph, in every screen.
TEST(VendorBiosCyrillic, FontsLaidOutForCodePage866ShowItsTextInNineDotCells)
{
    struct stat st;
    if (stat(vendor_samples.c_str(), &st) != 0) {
        GTEST_SKIP() << "skipped: no " << vendor_samples;
    }
    codepage_characters cp866 = characters_from_iconv("IBM866");
    ASSERT_EQ(cp866.error, "");
    std::map<int, std::string> glyphs;
    std::vector<std::string> fonts;
    for (const char* name : {"FullCyrSlav-VGA8", "Uni2-VGA14", "FullCyrSlav-VGA16"}) {
        std::string font = fonts_folder + name + ".psf.gz";
        console_font read = read_console_font(font);
        glyphs[static_cast<int>(read.height)] = expected_codepage_layout(read, cp866).glyphs;
        fonts.push_back(font);
    }
    for (const char* name : {"ibmjap.rom", "CLGD5442.ROM"}) {
        SCOPED_TRACE(name);
        temp_dir dir;
        write_file(dir.file("original.rom"), vendor_image(name));
        program_run put = vbiosfont(
            {"put", "--codepage", "866", dir.file("original.rom"), dir.file("new.rom"), fonts[0], fonts[1], fonts[2]});
        ASSERT_EQ(put.exit_status, 0) << put.out;
        EXPECT_NE(put.out.find("9x16 at 0x"), std::string::npos) << put.out;  // its list emptied, and said
        vendor_boot boot = boot_vendor(dir, read_file(dir.file("new.rom")), glyphs);
        ASSERT_TRUE(boot.run.completed) << boot.run.debug_console;
        for (int s = 0; s < vendor_screens; ++s) {
            EXPECT_EQ(boot.checks[s].wrong_pixels, 0)
                << "screen " << vendor_markers[s] << ": " << boot.checks[s].first_wrong;
        }
    }
}

std::string vendor_name(const testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, VendorBios, testing::ValuesIn(booting_vendor_bioses), vendor_name);
INSTANTIATE_TEST_SUITE_P(Samples, VendorBiosAnswer, testing::ValuesIn(answering_vendor_bioses), vendor_name);

}  // namespace
