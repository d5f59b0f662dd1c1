// Packed video BIOS images booted in QEMU's PC (software emulation) with SeaBIOS, each as the
// ROM of its own display, against a plain boot of the image as it was: a boot sector probe
// reports INT 12h on port E9h and draws every code on the screen, then the screen, the option
// ROM area C0000h..DFFFFh and INT 12h must be the plain boot's, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "qemu_boot.h"
#include "run_program.h"
#include "seabios_images.h"
#include "temp_dir.h"
#include "vbios_pack.h"

namespace {

constexpr double boot_time_limit_seconds = 60;

unsigned char packed[2 * 130560];

std::string packed_image(const std::string& original, bool fast)
{
    vbios_pack_result r = pack_vbios(reinterpret_cast<const unsigned char*>(original.data()),
                                     static_cast<long>(original.size()), fast, packed, sizeof packed);
    EXPECT_EQ(r.status, vbios_pack_status::ok) << vbios_pack_status_text(r.status);
    return r.status == vbios_pack_status::ok
               ? std::string(reinterpret_cast<const char*>(packed), static_cast<std::size_t>(r.output_bytes))
               : std::string();
}

struct after_post {
    bool done = false;
    std::string debug_console;  // the probe's report
    std::string screen;         // the screendump (PPM)
    std::string option_roms;    // C0000h..DFFFFh
    std::string seabios_log;
    double seconds = 0;  // to the probe's report
};

// Boots with rom as the display's ROM and the probe as the disk; what POST left.
after_post boot_with(const seabios_image& s, const std::string& rom)
{
    temp_dir dir;
    boot_request request;
    request.folder = dir.path();
    std::string folder_name = folder_rom_name(s);
    std::string rom_path = dir.file(folder_name.empty() ? "display.rom" : folder_name);
    write_file(rom_path, rom);
    request.display = display_arguments(s, rom_path, dir.path());
    // A copy of its own: QEMU locks a disk image it may write.
    write_file(dir.file("probe.img"), read_file(BOOT_PROBE_BIN));
    request.more_arguments = {"-drive", "file=" + dir.file("probe.img") + ",format=raw,if=ide"};
    // The file names in quotes: the monitor would read a bare / as division.
    request.steps = {
        {boot_step::debug_console, "!"},
        {boot_step::monitor, "screendump \"" + dir.file("screen.ppm") + "\""},
        {boot_step::monitor, "pmemsave 0xc0000 0x20000 \"" + dir.file("option-roms") + "\""},
    };
    request.time_limit_seconds = boot_time_limit_seconds;
    boot_run run = boot_qemu(request);
    after_post post;
    post.done = run.completed;
    post.debug_console = run.debug_console;
    post.screen = read_file(dir.file("screen.ppm"));
    post.option_roms = read_file(dir.file("option-roms"));
    post.seabios_log = run.seabios_log;
    post.seconds = run.seconds;
    EXPECT_TRUE(run.completed) << "the probe did not report within the time limit\n"
                               << run.qemu_output << run.seabios_log;
    return post;
}

// The first offset at which two byte strings differ, as text.
std::string first_difference(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

}  // namespace

// The image's name where a test's parameter is shown.
void PrintTo(const seabios_image& s, std::ostream* os)
{
    *os << s.name;
}

namespace {

class PackedBoot : public ::testing::TestWithParam<seabios_image> {};

TEST_P(PackedBoot, LeavesThePcAsThePlainImageDoes)
{
    const seabios_image& s = GetParam();
    const std::string original = read_file(seabios_path(s));
    ASSERT_FALSE(original.empty()) << seabios_path(s) << " (Debian's seabios package installed?)";
    const after_post plain = boot_with(s, original);
    ASSERT_TRUE(plain.done);
    ASSERT_EQ(plain.debug_console.rfind("int12=", 0), 0U) << plain.debug_console;
    ASSERT_FALSE(plain.screen.empty());
    ASSERT_EQ(plain.option_roms.size(), 0x20000U);
    std::printf("%s plain: the probe's report %.2f s after QEMU started\n", s.name.c_str(), plain.seconds);
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "unpack_fast" : "unpack_small");
        const std::string rom = packed_image(original, fast);
        ASSERT_FALSE(rom.empty());
        const after_post post = boot_with(s, rom);
        ASSERT_TRUE(post.done);
        EXPECT_NE(post.seabios_log.find("Running option rom at c000:0003"), std::string::npos) << post.seabios_log;
        EXPECT_EQ(post.debug_console, plain.debug_console);  // INT 12h
        EXPECT_TRUE(post.screen == plain.screen)
            << "the screen differs: " << first_difference(post.screen, plain.screen);
        EXPECT_TRUE(post.option_roms == plain.option_roms)
            << "C0000h..DFFFFh differs: " << first_difference(post.option_roms, plain.option_roms);
        std::printf("%s %s: %zu -> %zu bytes, the probe's report %.2f s after QEMU started\n", s.name.c_str(),
                    fast ? "fast " : "small", original.size(), rom.size(), post.seconds);
    }
}

std::string test_name(const ::testing::TestParamInfo<seabios_image>& info)
{
    std::string name = info.param.name;
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(SeabiosImages, PackedBoot, ::testing::ValuesIn(seabios_images()), test_name);

}  // namespace
