// A video BIOS filled for a chip still boots as the display's ROM: QEMU's PC (software
// emulation) with SeaBIOS and Debian's VGA BIOS, as romchip fill leaves it for a 27C512 and,
// repeated, for a 27C010, against a boot of the image as it was. A boot sector probe reports
// INT 12h on port E9h and draws every code; the screen and the report must be the plain boot's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qemu_boot.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

const std::string stdvga = "/usr/share/seabios/vgabios-stdvga.bin";

struct after_post {
    bool done = false;
    std::string debug_console;  // the probe's report
    std::string screen;         // the screendump (PPM)
    std::string seabios_log;
    double seconds = 0;  // to the probe's report
};

after_post boot_with(const std::string& rom)
{
    temp_dir dir;
    write_file(dir.file("display.rom"), rom);
    // A copy of its own: QEMU locks a disk image it may write.
    write_file(dir.file("probe.img"), read_file(ROMCHIP_BOOT_PROBE_BIN));
    boot_request request;
    request.folder = dir.path();
    request.display = {"-vga", "none", "-device", "VGA,romfile=" + dir.file("display.rom")};
    request.more_arguments = {"-drive", "file=" + dir.file("probe.img") + ",format=raw,if=ide"};
    // The file name in quotes: the monitor would read a bare / as division.
    request.steps = {{boot_step::debug_console, "!"},
                     {boot_step::monitor, "screendump \"" + dir.file("screen.ppm") + "\""}};
    request.time_limit_seconds = 60;
    boot_run run = boot_qemu(request);
    EXPECT_TRUE(run.completed) << "the probe did not report within the time limit\n"
                               << run.qemu_output << run.seabios_log;
    return {run.completed, run.debug_console, read_file(dir.file("screen.ppm")), run.seabios_log, run.seconds};
}

TEST(RomchipBoot, AFilledVideoBiosShowsTheSameScreen)
{
    const std::string original = read_file(stdvga);
    ASSERT_FALSE(original.empty()) << stdvga << " (Debian's seabios package installed?)";
    const after_post plain = boot_with(original);
    ASSERT_TRUE(plain.done);
    ASSERT_EQ(plain.debug_console.rfind("int12=", 0), 0U) << plain.debug_console;
    ASSERT_FALSE(plain.screen.empty());
    temp_dir dir;
    const std::vector<std::vector<std::string>> fills = {{"--chip", "27C512"}, {"--chip", "27C010", "--copies"}};
    for (const auto& how : fills) {
        std::vector<std::string> argv = {ROMCHIP_PROGRAM, "fill"};
        argv.insert(argv.end(), how.begin(), how.end());
        argv.insert(argv.end(), {stdvga, dir.file("chip.bin")});
        SCOPED_TRACE(how[1]);
        ASSERT_EQ(run_program(argv).exit_status, 0);
        const std::string chip = read_file(dir.file("chip.bin"));
        ASSERT_EQ(chip.rfind(original, 0), 0U);
        const after_post post = boot_with(chip);
        ASSERT_TRUE(post.done);
        EXPECT_NE(post.seabios_log.find("Running option rom at c000:0003"), std::string::npos) << post.seabios_log;
        EXPECT_EQ(post.debug_console, plain.debug_console);
        EXPECT_TRUE(post.screen == plain.screen) << "the screen differs";
        std::printf("%s: %zu bytes, the probe's report %.2f s after QEMU started (plain: %.2f s)\n", how[1].c_str(),
                    chip.size(), post.seconds, plain.seconds);
    }
}

}  // namespace
