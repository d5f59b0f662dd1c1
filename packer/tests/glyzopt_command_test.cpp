// GLYZOPT run as a user runs it: its own two texts, one packing run and one stream that
// does not pack. Everything else it shares with GLYZ through the same command.
#include <gtest/gtest.h>

#include <string>

#include "optimal_parser.h"
#include "console_helpers.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

// Exit statuses are written as the numbers README lists.

namespace {

const std::string banner = "\nGLYZOPT 1.00 - упаковщик фонтов для VBIOS, оптимальный разбор. Сборка для Linux.\n";
const std::string usage = "ERR: Формат вызова: GLYZOPT <infile> <outfile>\n";
const std::string packed = "\rУпаковка завершена.\n";

class Glyzopt : public ::testing::Test {
protected:
    program_run glyzopt(const std::vector<std::string>& args) { return run_in(dir.path(), GLYZOPT_PROGRAM, args); }
    std::string path(const char* name) const { return dir.file(name); }
    temp_dir dir;
};

TEST_F(Glyzopt, BannerAndCallFormatNameTheProgram)
{
    write_file(path("font"), "aaaa");
    for (const auto& args : {std::vector<std::string>{}, {"font"}, {"font", "out", "more"}}) {
        program_run run = glyzopt(args);
        EXPECT_EQ(run.out, cp866(banner + usage));
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_FALSE(file_exists(path("out")));
    }
}

TEST_F(Glyzopt, PacksAndReportsTheSaving)
{
    std::string font = near_repeats(65520, 3);
    write_file(path("font"), font);
    program_run run = glyzopt({"font", "out"});
    std::string stream = read_file(path("out"));
    EXPECT_EQ(stream, pack_with(glyz::compress_optimal, font));
    EXPECT_EQ(unpack_bytes(stream).bytes, font);
    // 6653 bytes: 10000 - 66530000 / 65520 = 10000 - 1015 hundredths.
    EXPECT_EQ(stream.size(), 6653U);
    std::string tail = cp866(packed + "  Исходный файл : 65520\n  Упакованный файл : 6653\n  Упакован на 89.85%.\n\n");
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_GT(run.out.size(), cp866(banner).size() + tail.size());
    EXPECT_EQ(run.out.substr(0, cp866(banner).size()), cp866(banner));
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
}

TEST_F(Glyzopt, StreamLongerThanTheInputIsNotSummarised)
{
    // Three passes over positions 1..3, the last one by token: one token covers them all.
    write_file(path("aaaa"), "aaaa");
    program_run run = glyzopt({"aaaa", "out"});
    std::string lines;
    for (const char* value : {"  8.33", " 16.66", " 25.00", " 41.66", " 50.00", " 58.33", " 75.00"}) {
        lines += progress_line(value);
    }
    EXPECT_EQ(run.out, cp866(banner) + lines + cp866(packed + "WARN: Файл aaaa сжать не удалось.\n"));
    EXPECT_EQ(run.exit_status, 7);
    EXPECT_EQ(to_hex(read_file(path("out"))), "51 00 61 FF 01 00 00");
}

}  // namespace
