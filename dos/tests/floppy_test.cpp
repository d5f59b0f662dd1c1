// README's way to a DOS PC: a floppy image made with mtools holding the three programs and
// the font, the worked session's first step (ROMDUMP) and the packing of the font run from
// drive A: (in DOSBox, the image mounted as a floppy), and both files brought back out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dosbox.h"
#include "rom_images.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

program_run run_in_folder(const std::string& folder, const std::vector<std::string>& argv)
{
    program_options options;
    options.working_dir = folder;
    options.set_env = {"MTOOLS_SKIP_CHECK=1"};
    return run_program(argv, options);
}

TEST(floppy_image, takes_the_programs_to_a_dos_pc_and_the_files_back)
{
    temp_dir work;
    const std::string image = work.file("glyz-dos.img");
    for (const std::vector<std::string>& step : {
             std::vector<std::string>{"mformat", "-i", image, "-f", "1440", "-C", "::"},
             std::vector<std::string>{"mcopy", "-i", image, GLYZ_COM, ROMDUMP_COM, DULP_COM, "::"},
             std::vector<std::string>{"mcopy", "-i", image, SAMPLE_FONT, "::FONT.BIN"},
         }) {
        program_run made = run_in_folder(work.path(), step);
        ASSERT_EQ(made.exit_status, 0) << step[0] << ": " << made.out << made.err;
    }

    std::string c = work.file("c");
    std::filesystem::create_directory(c);
    std::string output;
    ASSERT_TRUE(run_dosbox({.folder = c,
                            .commands = {"imgmount a \"" + image + "\" -t floppy", "a:", "ROMDUMP",
                                         "GLYZ FONT.BIN FONT.GLZ > C:\\GLYZ.TXT", "c:"}},
                           output))
        << output;

    program_run copied = run_in_folder(work.path(), {"mcopy", "-i", image, "::TQB.BIN", "::FONT.GLZ", "."});
    ASSERT_EQ(copied.exit_status, 0) << copied.out << copied.err;
    std::string tqb = read_file(work.file("TQB.BIN"));
    ASSERT_EQ(tqb.size(), 32768U);
    EXPECT_EQ(tqb.substr(0, 3), rom_header(64));
    EXPECT_EQ(rom_byte_sum(tqb), 0U);

    temp_dir linux_folder;
    program_run glyz = run_in_folder(linux_folder.path(), {GLYZ_PATH, SAMPLE_FONT, "font.glz"});
    ASSERT_EQ(glyz.exit_status, 0);
    EXPECT_TRUE(read_file(work.file("FONT.GLZ")) == read_file(linux_folder.file("font.glz")));
}

}  // namespace
