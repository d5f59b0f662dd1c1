// UNGLYZ run as a user runs it: the console bytes, the exit status and the files left, and
// GLYZ's output unpacked by UNGLYZ.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console_helpers.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"
#include "worked_streams.h"

using glyz::max_input_bytes;

// Exit statuses are written as the numbers README lists.

namespace {

const std::string banner = "\nUNGLYZ 1.00 - распаковщик фонтов для VBIOS. Сборка для Linux.\n";
const std::string usage = "ERR: Формат вызова: UNGLYZ <infile> <outfile>\n";
const std::string input_error = "ERR: Невозможно открыть входной файл.\n";
const std::string same_file = "ERR: Входной и выходной файлы совпадают.\n";
const std::string output_error = "ERR: Невозможно открыть выходной файл.\n";
const std::string io_error = "\nERR: Ошибка ввода-вывода.\n";

std::string damaged(const char* reason, long offset)
{
    return std::string("ERR: Упакованный поток повреждён: ") + reason + " (байт " + std::to_string(offset) + ").\n";
}

std::string summary(std::size_t packed, std::size_t unpacked_length)
{
    return "  Упакованный файл : " + std::to_string(packed) +
           "\n  Распакованный файл : " + std::to_string(unpacked_length) + "\n\n";
}

class Unglyz : public ::testing::Test {
protected:
    program_run run(const char* program, const std::vector<std::string>& args, const program_options& options = {})
    {
        return run_in(dir.path(), program, args, options);
    }
    program_run unglyz(const std::vector<std::string>& args, const program_options& options = {})
    {
        return run(UNGLYZ_PROGRAM, args, options);
    }
    std::string path(const char* name) const { return dir.file(name); }
    temp_dir dir;
};

TEST_F(Unglyz, WorkedStreamsUnpackToTheirInputs)
{
    for (const auto& w : worked_streams) {
        SCOPED_TRACE(w.what);
        write_file(path("packed"), w.stream);
        program_run r = unglyz({"packed", "out"});
        EXPECT_EQ(r.out, cp866(banner + summary(w.stream.size(), w.input.size())));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(read_file(path("out")), w.input);
    }
    // An end marker alone is a stream of nothing: an empty file, over a longer one.
    write_file(path("packed"), hex("02 00 01 00 00"));
    program_run r = unglyz({"packed", "out"});
    EXPECT_EQ(r.out, cp866(banner + summary(5, 0)));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(file_exists(path("out")));
    EXPECT_EQ(read_file(path("out")), "");
}

TEST_F(Unglyz, RefusalsCreateNoOutput)
{
    write_file(path("packed"), hex("51 00 61 FF 01 00 00"));
    mkdir(path("folder").c_str(), 0755);
    struct refusal {
        std::vector<std::string> args;
        std::string message;
        int status;
    } cases[] = {
        {{}, usage, 1},
        {{"packed"}, usage, 1},
        {{"packed", "out", "more"}, usage, 1},
        {{"missing", "out"}, input_error, 2},
        {{"folder", "out"}, input_error, 2},
        {{"packed", "no/such/folder/out"}, output_error, 5},
        {{"packed", "folder"}, output_error, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        program_run r = unglyz(c.args);
        EXPECT_EQ(r.out, cp866(banner + c.message));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_FALSE(file_exists(path("out")));
    }
}

TEST_F(Unglyz, SameFileIsRefusedAndKeepsEveryByte)
{
    std::string stream = hex("51 00 61 FF 01 00 00");
    write_file(path("packed"), stream);
    ASSERT_EQ(link(path("packed").c_str(), path("alias").c_str()), 0);
    for (const char* output : {"packed", "./packed", "alias"}) {
        SCOPED_TRACE(output);
        program_run r = unglyz({"packed", output});
        EXPECT_EQ(r.out, cp866(banner + same_file));
        EXPECT_EQ(r.exit_status, 4);
        EXPECT_EQ(read_file(path("packed")), stream);
    }
    // Refused before the stream is looked at, even when it is malformed.
    write_file(path("packed"), "x");
    EXPECT_EQ(unglyz({"packed", "packed"}).exit_status, 4);
}

TEST_F(Unglyz, MalformedStreamsAreReportedAndCreateNoOutput)
{
    const std::string junk = random_bytes(140000 - 106474, 5);
    const std::string too_long = stream_builder().literals("a").repeat_last(max_input_bytes - 1).literals("Z").end();
    const std::string literals = stream_builder().literals(random_bytes(max_input_bytes + 1, 6)).end();
    const struct {
        const char* what;
        std::string stream;
        const char* reason;
        long offset;
    } cases[] = {
        {"empty file", "", "поток обрывается", 0},
        {"cut inside the end marker", hex("51 00 61 FF 01 00"), "поток обрывается", 6},
        {"the end marker's extra word missing", hex("FF BF") + "abcdefghijklmn", "поток обрывается", 16},
        {"a match before the first byte", hex("01 00 61 FE"), "ссылка до начала данных", 3},
        {"short match with d = 0", hex("01 00 61 00 01 00 00"), "нулевое смещение короткой ссылки", 3},
        {"a byte after the end marker", hex("51 00 61 FF 01 00 00 00"), "лишние байты после конца потока", 7},
        // The literal's byte comes just before the end marker's three.
        {"a literal beyond 65520 bytes", too_long, "распакованные данные длиннее 65520 байт",
         static_cast<long>(too_long.size()) - 4},
        // Files longer than the buffer the stream is read into.
        {"the longest stream, then junk", longest_stream() + junk, "лишние байты после конца потока", 106474},
        // Groups of a word and 16 literal bytes, the first with 15: the 65521st byte is at
        // 17 + 4094 * 18 + 2 + 1.
        {"65521 literals, then junk", literals.substr(0, literals.size() - 3) + junk + junk + junk + junk,
         "распакованные данные длиннее 65520 байт", 73712},
    };
    write_file(path("kept"), "keep me");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("packed"), c.stream);
        program_run r = unglyz({"packed", "out"});
        EXPECT_EQ(r.out, cp866(banner + damaged(c.reason, c.offset)));
        EXPECT_EQ(r.exit_status, 3);
        EXPECT_FALSE(file_exists(path("out")));
        EXPECT_EQ(unglyz({"packed", "kept"}).exit_status, 3);
        EXPECT_EQ(read_file(path("kept")), "keep me");
    }
}

TEST_F(Unglyz, WhatGlyzPacksUnpacksToTheInput)
{
    const struct {
        const char* what;
        std::string bytes;
    } inputs[] = {
        {"one byte", "a"},
        {"runs", random_runs(20000, 1, 300)},
        {"near repeats", near_repeats(40000, 2)},
        {"every other byte the same", every_other_same(30000, 3)},
        {"period 8193", periodic(30000, 8193, 4)},
        {"65520 zero runs", zero_runs(max_input_bytes)},
        {"65520 random bytes: GLYZ warns, the stream is whole", random_bytes(max_input_bytes, 7)},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        write_file(path("font"), input.bytes);
        program_run packing = run(GLYZ_PROGRAM, {"font", "font.glz"});
        ASSERT_TRUE(packing.exit_status == 0 || packing.exit_status == 7) << packing.exit_status;
        std::string stream = read_file(path("font.glz"));
        program_run r = unglyz({"font.glz", "font.out"});
        EXPECT_EQ(r.out, cp866(banner + summary(stream.size(), input.bytes.size())));
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_TRUE(read_file(path("font.out")) == input.bytes);
    }
}

TEST_F(Unglyz, ReadAndWriteFailuresAreReported)
{
    write_file(path("small"), hex("51 00 61 FF 01 00 00"));  // stays buffered until the close
    write_file(path("large"), zero_runs(max_input_bytes));
    write_file(path("large.glz"), pack(read_file(path("large"))));
    struct failure {
        const char* input;
        const char* output;
    } cases[] = {
        {"small", "/dev/full"},
        {"large.glz", "/dev/full"},
        {"/proc/self/mem", "out"},  // opens, then fails at the first read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        program_run r = unglyz({c.input, c.output});
        EXPECT_EQ(r.out, cp866(banner + io_error));
        EXPECT_EQ(r.exit_status, 6);
    }
    EXPECT_FALSE(file_exists(path("out")));
}

TEST_F(Unglyz, Utf8OnAUtf8Terminal)
{
    if (!pseudo_terminal_available()) {
        GTEST_SKIP() << "no pseudo-terminal";
    }
    program_options terminal;
    terminal.on_terminal = true;
    terminal.set_env = {"LC_ALL=C.UTF-8"};
    write_file(path("packed"), hex("01 00 61 00"));
    std::string message = banner + damaged("нулевое смещение короткой ссылки", 3);
    EXPECT_EQ(unglyz({"packed", "out"}, terminal).out, message);

    terminal.set_env = {"LC_ALL=C"};
    EXPECT_EQ(unglyz({"packed", "out"}, terminal).out, cp866(message));
}

}  // namespace
