// GLYZ run as a user runs it: the console bytes, the exit status and the files left.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "pack_command.h"
#include "console_helpers.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

// Exit statuses are written as the numbers README lists.

namespace {

const std::string banner = "\nGLYZ 1.00 - упаковщик фонтов для VBIOS. Сборка для Linux.\n";
const std::string usage = "ERR: Формат вызова: GLYZ <infile> <outfile>\n";
const std::string input_error = "ERR: Невозможно открыть входной файл.\n";
const std::string too_long = "WARN: Этот файл слишком длинный - будут проблемы с распаковкой!\n";
const std::string empty_input = "WARN: Входной файл пуст - упаковывать нечего.\n";
const std::string same_file = "ERR: Входной и промежуточный файлы совпадают.\n";
const std::string output_error = "ERR: Невозможно открыть промежуточный файл.\n";
const std::string io_error = "\nERR: Ошибка ввода-вывода.\n";
const std::string packed = "\rУпаковка завершена.\n";

std::string summary(long input, long packed_length, const char* saving)
{
    return "  Исходный файл : " + std::to_string(input) + "\n  Упакованный файл : " + std::to_string(packed_length) +
           "\n  Упакован на " + saving + "%.\n\n";
}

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

TEST_F(Glyz, RefusalsCreateNoOutput)
{
    write_file(path("big"), std::string(65521, 'x'));
    write_file(path("huge"), std::string(65536, 'x'));
    write_file(path("empty"), "");
    write_file(path("font"), "aaaa");
    mkdir(path("folder").c_str(), 0755);
    struct refusal {
        std::vector<std::string> args;
        std::string message;
        int status;
    } cases[] = {
        {{}, usage, 1},
        {{"font"}, usage, 1},
        {{"font", "out", "more"}, usage, 1},
        {{"missing", "out"}, input_error, 2},
        {{"folder", "out"}, input_error, 2},
        {{"big", "out"}, too_long, 3},
        {{"huge", "out"}, too_long, 3},
        {{"empty", "out"}, empty_input, 3},
        {{"font", "no/such/folder/out"}, output_error, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        program_run run = glyz(c.args);
        EXPECT_EQ(run.out, cp866(banner + c.message));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_FALSE(file_exists(path("out")));
    }
}

TEST_F(Glyz, TooLongInputLeavesAnExistingOutputAlone)
{
    write_file(path("big"), std::string(65521, 'x'));
    write_file(path("out"), "keep me");
    EXPECT_EQ(glyz({"big", "out"}).exit_status, 3);
    EXPECT_EQ(read_file(path("out")), "keep me");
}

TEST_F(Glyz, SameFileIsRefusedAndKeepsEveryByte)
{
    std::string font = zero_runs(3000);
    write_file(path("font"), font);
    ASSERT_EQ(link(path("font").c_str(), path("alias").c_str()), 0);
    for (const char* output : {"font", "./font", "alias"}) {
        SCOPED_TRACE(output);
        program_run run = glyz({"font", output});
        EXPECT_EQ(run.out, cp866(banner + same_file));
        EXPECT_EQ(run.exit_status, 4);
        EXPECT_EQ(read_file(path("font")), font);
    }
}

TEST_F(Glyz, PacksAndReportsTheSaving)
{
    std::string font = zero_runs(65520);
    write_file(path("font"), font);
    write_file(path("out"), std::string(100000, 'o'));  // truncated by the run
    program_run run = glyz({"font", "out"});
    std::string stream = read_file(path("out"));
    EXPECT_EQ(stream, pack(font));
    EXPECT_EQ(unpack_bytes(stream).bytes, font);
    // 1129 bytes: 10000 - 11290000 / 65520 = 10000 - 172 hundredths.
    EXPECT_EQ(stream.size(), 1129U);
    EXPECT_EQ(run.exit_status, 0);
    std::string tail = cp866(packed + summary(65520, 1129, "98.28"));
    ASSERT_GT(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(run.out.substr(0, cp866(banner).size()), cp866(banner));
}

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
    std::string tail = cp866(summary(n, n, "0.00"));
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(run.exit_status, 0);
}

TEST_F(Glyz, StreamLongerThanTheInputIsNotSummarised)
{
    write_file(path("aaaa"), "aaaa");
    program_run run = glyz({"aaaa", "out"});
    EXPECT_EQ(run.out, cp866(banner) + progress_line(" 25.00") + cp866(packed + "WARN: Файл aaaa сжать не удалось.\n"));
    EXPECT_EQ(run.exit_status, 7);
    EXPECT_EQ(to_hex(read_file(path("out"))), "51 00 61 FF 01 00 00");

    if (pseudo_terminal_available()) {
        EXPECT_EQ(glyz({"aaaa", "out"}, terminal()).out,
                  banner + "\rОбработано  25.00%  " + packed + "WARN: Файл aaaa сжать не удалось.\n");
    }

    std::string noise = random_bytes(65520, 4);
    write_file(path("noise"), noise);
    run = glyz({"noise", "out"});
    EXPECT_EQ(run.out.find(cp866("  Исходный")), std::string::npos);
    EXPECT_EQ(run.exit_status, 7);
    EXPECT_GT(read_file(path("out")).size(), 65536U);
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

TEST_F(Glyz, WriteFailuresAreReported)
{
    write_file(path("small"), std::string(1000, 'a'));  // its stream stays buffered to the end
    write_file(path("large"), random_bytes(65520, 8));  // fails while packing
    write_file(path("aaaa"), "aaaa");                   // would not pack either
    struct failure {
        const char* input;
        std::string tail;
    } cases[] = {
        {"small", packed + io_error},
        {"large", io_error},
        {"aaaa", packed + io_error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        program_run run = glyz({c.input, "/dev/full"});
        std::string tail = cp866(c.tail);
        ASSERT_GT(run.out.size(), tail.size());
        EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
        EXPECT_EQ(run.out.find(cp866("Исходный")), std::string::npos);
        EXPECT_EQ(run.out.find(cp866(packed)) != std::string::npos, c.tail.size() > io_error.size());
        EXPECT_EQ(run.exit_status, 6);
    }
}

TEST_F(Glyz, Utf8OnAUtf8Terminal)
{
    if (!pseudo_terminal_available()) {
        GTEST_SKIP() << "no pseudo-terminal";
    }
    program_options terminal = Glyz::terminal();
    EXPECT_EQ(glyz({}, terminal).out, banner + usage);

    terminal.set_env = {"LC_ALL=C"};
    EXPECT_EQ(glyz({}, terminal).out, cp866(banner + usage));

    program_options pipe;
    pipe.set_env = {"LC_ALL=C.UTF-8"};
    EXPECT_EQ(glyz({}, pipe).out, cp866(banner + usage));
}

}  // namespace
