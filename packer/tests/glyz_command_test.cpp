// GLYZ's own behaviour run as a user runs it: the saving as it is rounded, a stream of the
// input's length, file names in the warning. What it shares with GLYZOPT and UNGLYZ is tested
// over the three programs (packer_programs_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "console_helpers.h"
#include "expected_texts.h"
#include "pack_command.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

namespace {

class Glyz : public ::testing::Test {
protected:
    program_run glyz(const std::vector<std::string>& args, const program_options& options = {})
    {
        return run_in(dir.path(), GLYZ_PROGRAM, args, options);
    }
    std::string path(const char* name) const { return dir.file(name); }
    static program_options terminal()
    {
        program_options options;
        options.on_terminal = true;
        options.set_env = {"LC_ALL=C.UTF-8"};
        return options;
    }
    temp_dir dir;
};

TEST_F(Glyz, SavingIsTheTruncatedShareSubtractedFrom100)
{
    EXPECT_EQ(saving_hundredths(30000, 10001), 6667);
    EXPECT_EQ(saving_hundredths(10000, 6295), 3705);
    EXPECT_EQ(saving_hundredths(10000, 6250), 3750);
    EXPECT_EQ(saving_hundredths(10000, 9995), 5);
    EXPECT_EQ(saving_hundredths(10000, 10000), 0);
}

TEST_F(Glyz, EqualLengthsPassWithASavingOfZero)
{
    // Find a small input that packs to exactly its own length.
    std::string font;
    for (std::size_t literals = 1; literals < 64 && font.empty(); ++literals) {
        for (std::size_t run = 3; run < 300 && font.empty(); ++run) {
            std::string candidate = matchless(literals, 16) + std::string(run, 'a');
            if (pack(candidate).size() == candidate.size()) {
                font = candidate;
            }
        }
    }
    ASSERT_FALSE(font.empty());
    write_file(path("font"), font);
    program_run run = glyz({"font", "out"});
    auto n = static_cast<long>(font.size());
    std::string tail = cp866(expected::pack_summary(n, n, "0.00"));
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(run.exit_status, 0);
}

TEST_F(Glyz, FileNamesInTheWarningAreInTheConsolesCharacterSet)
{
    // Over 1000 bytes, through nested folders: the line comes out whole.
    std::string long_name;
    for (int i = 0; i < 6; ++i) {
        long_name += std::string(200, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(path(long_name.c_str()).c_str(), 0755), 0);
        long_name += "/";
    }
    long_name += "шрифт";
    const struct {
        std::string name;
        std::string shown;  // in CP866
    } cases[] = {
        {"шрифт", cp866("шрифт")},
        {"Ёлка №2", "\xF0\xAB\xAA\xA0 \xFC"
                    "2"},
        {"名字", "名字"},            // CP866 has no such characters: as given
        {"\xFF\xC3(", "\xFF\xC3("},  // not UTF-8: as given
        {long_name, long_name.substr(0, long_name.size() - 10) + cp866("шрифт")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        write_file(path(c.name.c_str()), "aaaa");
        std::string warning = cp866("WARN: Файл ") + c.shown + cp866(" сжать не удалось.\n");
        program_run run = glyz({c.name, "out"});
        ASSERT_GE(run.out.size(), warning.size());
        EXPECT_EQ(run.out.substr(run.out.size() - warning.size()), warning);
        EXPECT_EQ(run.exit_status, 7);
        // A UTF-8 terminal is given the name as it stands.
        if (pseudo_terminal_available()) {
            std::string utf8_warning = "WARN: Файл " + c.name + " сжать не удалось.\n";
            run = glyz({c.name, "out"}, terminal());
            ASSERT_GE(run.out.size(), utf8_warning.size());
            EXPECT_EQ(run.out.substr(run.out.size() - utf8_warning.size()), utf8_warning);
        }
    }
    // What a user reads through iconv.
    program_run run = glyz({"шрифт", "out"});
    EXPECT_NE(cp866_to_utf8(run.out).find("WARN: Файл шрифт сжать не удалось.\n"), std::string::npos);
}

}  // namespace
