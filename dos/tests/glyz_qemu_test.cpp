// GLYZ.COM on the tests' own DOS in QEMU, which answers the version call with 2.00 and does
// not know the full-name call of DOS 3, as DOS 2 does not: the stream is the Linux GLYZ's, the
// input named as the output in another case is still found to be the same file; and a disk
// that fills up, or an output that cannot be created, ends the run as the Linux GLYZ ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos_machine.h"
#include "dos_text.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

dos_machine_run glyz_com(const std::string& tail, const std::string& file_name, const std::string& bytes,
                         long disk_bytes = 0)
{
    dos_machine_request request;
    request.disk_bytes = disk_bytes;
    request.program = read_file(GLYZ_COM);
    request.tail = tail;
    request.file_name = file_name;
    request.file_bytes = bytes;
    return run_dos_machine(request);
}

program_run linux_glyz(const std::string& folder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {GLYZ_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program_options options;
    options.working_dir = folder;
    options.set_env = {"LC_ALL=C"};
    return run_program(argv, options);
}

TEST(glyz_com_on_dos_2, packs_the_sample_font_as_the_linux_program_does)
{
    std::string font = read_file(SAMPLE_FONT);
    dos_machine_run dos = glyz_com("FONT.BIN FONT.GLZ", "FONT.BIN", font);
    ASSERT_TRUE(dos.completed) << dos.report;
    temp_dir folder;
    write_file(folder.file("FONT.BIN"), font);
    program_run expected = linux_glyz(folder.path(), {"FONT.BIN", "FONT.GLZ"});
    EXPECT_EQ(dos.exit_status, expected.exit_status);
    EXPECT_EQ(dos.console, dos_console(expected.out));
    EXPECT_TRUE(dos.files["FONT.GLZ"] == read_file(folder.file("FONT.GLZ")));
}

TEST(glyz_com_on_dos_2, finds_the_input_named_as_the_output_in_another_case)
{
    dos_machine_run dos = glyz_com("SAME.BIN same.bin", "SAME.BIN", "abcabcabc");
    ASSERT_TRUE(dos.completed) << dos.report;
    temp_dir folder;
    write_file(folder.file("SAME.BIN"), "abcabcabc");
    program_run expected = linux_glyz(folder.path(), {"SAME.BIN", "SAME.BIN"});
    EXPECT_EQ(dos.exit_status, expected.exit_status);
    EXPECT_EQ(dos.console, dos_console(expected.out));
    EXPECT_EQ(dos.files["SAME.BIN"], "abcabcabc");
}

TEST(glyz_com_on_dos_2, tells_a_full_disk_and_keeps_what_was_written)
{
    std::string font = read_file(SAMPLE_FONT);
    dos_machine_run dos = glyz_com("FONT.BIN FONT.GLZ", "FONT.BIN", font, 100);
    ASSERT_TRUE(dos.completed) << dos.report;
    temp_dir folder;
    write_file(folder.file("FONT.BIN"), font);
    program_run packed = linux_glyz(folder.path(), {"FONT.BIN", "FONT.GLZ"});
    ASSERT_EQ(packed.exit_status, 0);
    // Where the write fails depends on the output's buffer; the end of the run does not.
    program_run full = linux_glyz(folder.path(), {"FONT.BIN", "/dev/full"});
    const std::string io_error = dos_console(full.out.substr(full.out.rfind("\nERR: ")));
    EXPECT_EQ(dos.exit_status, full.exit_status);
    EXPECT_EQ(dos.console.substr(dos.console.size() - std::min(dos.console.size(), io_error.size())), io_error);
    EXPECT_TRUE(dos.files["FONT.GLZ"] == read_file(folder.file("FONT.GLZ")).substr(0, 100));
}

// DOS 2.0 runs on PCs of 64 KB and more; the tables and the stack need about 66 KB. With
// less, the start says so before anything is opened.
TEST(glyz_com_on_dos_2, says_when_dos_gives_too_little_memory)
{
    dos_machine_request request;
    request.program = read_file(GLYZ_COM);
    request.tail = "FONT.BIN FONT.GLZ";
    request.file_name = "FONT.BIN";
    request.file_bytes = read_file(SAMPLE_FONT);
    for (long kilobytes : {40L, 64L, 66L}) {
        SCOPED_TRACE(kilobytes);
        request.memory_bytes = kilobytes * 1024;
        dos_machine_run dos = run_dos_machine(request);
        ASSERT_TRUE(dos.completed) << dos.report;
        if (kilobytes < 66) {
            EXPECT_EQ(dos.exit_status, 8);
            // "ERR: Недостаточно памяти: нужно 66 КБ." in code page 866
            EXPECT_EQ(dos.console, "\r\nERR: \x8D\xA5\xA4\xAE\xE1\xE2\xA0\xE2\xAE\xE7\xAD\xAE "
                                   "\xAF\xA0\xAC\xEF\xE2\xA8: \xAD\xE3\xA6\xAD\xAE 66 \x8A\x81.\r\n");
            EXPECT_EQ(dos.files.count("FONT.GLZ"), 0U);
        } else {
            EXPECT_EQ(dos.exit_status, 0);
            EXPECT_EQ(dos.files["FONT.GLZ"].size(), 1529U);
        }
    }
}

}  // namespace
