// GLYZ, GLYZOPT and UNGLYZ run as a user runs them, side by side where they share a behaviour:
// the call format and the refusals, the same file named twice, a packing run and its report,
// failed writes, the console's character set. Exit statuses are the numbers README lists.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console_helpers.h"
#include "expected_texts.h"
#include "match_finder.h"
#include "optimal_parser.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

namespace {

struct packer_program {
    const char* path;
    const expected::program_texts& texts;
    bool packs;         // GLYZ and GLYZOPT; UNGLYZ unpacks
    std::string input;  // a small file it handles completely
};

const std::string small_stream = hex("51 00 61 FF 01 00 00");

const packer_program glyz_program = {GLYZ_PROGRAM, expected::glyz, true, "aaaa"};
const packer_program glyzopt_program = {GLYZOPT_PROGRAM, expected::glyzopt, true, "aaaa"};
const packer_program unglyz_program = {UNGLYZ_PROGRAM, expected::unglyz, false, small_stream};
const packer_program* const programs[] = {&glyz_program, &glyzopt_program, &unglyz_program};
const packer_program* const packers[] = {&glyz_program, &glyzopt_program};

program_options terminal(const char* locale)
{
    program_options options;
    options.on_terminal = true;
    options.set_env = {std::string("LC_ALL=") + locale};
    return options;
}

TEST(PackerPrograms, CallFormatAndRefusalsCreateNoOutput)
{
    for (const packer_program* p : programs) {
        SCOPED_TRACE(p->texts.name);
        temp_dir dir;
        write_file(dir.file("in"), p->input);
        write_file(dir.file("big"), std::string(65521, 'x'));
        write_file(dir.file("huge"), std::string(65536, 'x'));
        write_file(dir.file("empty"), "");
        ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
        struct refusal {
            std::vector<std::string> args;
            std::string message;
            int status;
            bool packers_only;  // a size the packers refuse; UNGLYZ reads such a file as a stream
        } cases[] = {
            {{}, p->texts.usage, 1, false},
            {{"in"}, p->texts.usage, 1, false},
            {{"in", "out", "more"}, p->texts.usage, 1, false},
            {{"missing", "out"}, expected::input_error, 2, false},
            {{"folder", "out"}, expected::input_error, 2, false},
            {{"big", "out"}, expected::too_long, 3, true},
            {{"huge", "out"}, expected::too_long, 3, true},
            {{"empty", "out"}, expected::empty_input, 3, true},
            {{"in", "no/such/folder/out"}, p->texts.output_error, 5, false},
            {{"in", "folder"}, p->texts.output_error, 5, false},
        };
        for (const auto& c : cases) {
            if (c.packers_only && !p->packs) {
                continue;
            }
            SCOPED_TRACE(::testing::PrintToString(c.args));
            program_run run = run_in(dir.path(), p->path, c.args);
            EXPECT_EQ(run.out, cp866(p->texts.banner + c.message));
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.exit_status, c.status);
            EXPECT_FALSE(file_exists(dir.file("out")));
        }
    }
}

TEST(PackerPrograms, TooLongInputLeavesAnExistingOutputAlone)
{
    for (const packer_program* p : packers) {
        SCOPED_TRACE(p->texts.name);
        temp_dir dir;
        write_file(dir.file("big"), std::string(65521, 'x'));
        write_file(dir.file("out"), "keep me");
        EXPECT_EQ(run_in(dir.path(), p->path, {"big", "out"}).exit_status, 3);
        EXPECT_EQ(read_file(dir.file("out")), "keep me");
    }
}

TEST(PackerPrograms, SameFileIsRefusedAndKeepsEveryByte)
{
    for (const packer_program* p : programs) {
        SCOPED_TRACE(p->texts.name);
        temp_dir dir;
        const std::string input = p->packs ? zero_runs(3000) : small_stream;
        write_file(dir.file("in"), input);
        ASSERT_EQ(link(dir.file("in").c_str(), dir.file("alias").c_str()), 0);
        for (const char* output : {"in", "./in", "alias"}) {
            SCOPED_TRACE(output);
            program_run run = run_in(dir.path(), p->path, {"in", output});
            EXPECT_EQ(run.out, cp866(p->texts.banner + p->texts.same_file));
            EXPECT_EQ(run.exit_status, 4);
            EXPECT_EQ(read_file(dir.file("in")), input);
        }
        // Refused before the input is looked at, even when it is no stream.
        write_file(dir.file("in"), "x");
        EXPECT_EQ(run_in(dir.path(), p->path, {"in", "in"}).exit_status, 4);
        EXPECT_EQ(read_file(dir.file("in")), "x");
    }
}

TEST(PackerPrograms, PacksAndReportsTheSaving)
{
    const struct {
        const packer_program* program;
        packing_engine engine;
        std::string input;
        long packed_length;
        const char* saving;
    } cases[] = {
        // 1129 bytes: 10000 - 11290000 / 65520 = 10000 - 172 hundredths.
        {&glyz_program, glyz::compress, zero_runs(65520), 1129, "98.28"},
        // 6653 bytes: 10000 - 66530000 / 65520 = 10000 - 1015 hundredths.
        {&glyzopt_program, glyz::compress_optimal, near_repeats(65520, 3), 6653, "89.85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program->texts.name);
        temp_dir dir;
        write_file(dir.file("font"), c.input);
        write_file(dir.file("out"), std::string(100000, 'o'));  // truncated by the run
        program_run run = run_in(dir.path(), c.program->path, {"font", "out"});
        std::string stream = read_file(dir.file("out"));
        EXPECT_EQ(stream, pack_with(c.engine, c.input));
        EXPECT_EQ(unpack_bytes(stream).bytes, c.input);
        EXPECT_EQ(stream.size(), static_cast<std::size_t>(c.packed_length));
        EXPECT_EQ(run.exit_status, 0);
        const std::string banner = cp866(c.program->texts.banner);
        const std::string tail = cp866(expected::packed + expected::pack_summary(65520, c.packed_length, c.saving));
        ASSERT_GT(run.out.size(), banner.size() + tail.size());
        EXPECT_EQ(run.out.substr(0, banner.size()), banner);
        EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    }
}

TEST(PackerPrograms, StreamLongerThanTheInputIsNotSummarised)
{
    const struct {
        const packer_program* program;
        std::vector<const char*> progress;  // for aaaa
    } cases[] = {
        {&glyz_program, {" 25.00"}},
        // Three passes over positions 1..3, the last one by token: one token covers them all.
        {&glyzopt_program, {"  8.33", " 16.66", " 25.00", " 41.66", " 50.00", " 58.33", " 75.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program->texts.name);
        temp_dir dir;
        write_file(dir.file("aaaa"), "aaaa");
        std::string text = c.program->texts.banner;
        for (const char* value : c.progress) {
            text += std::string("\rОбработано ") + value + "%  ";
        }
        text += expected::packed;
        text += expected::not_packed("aaaa");
        program_run run = run_in(dir.path(), c.program->path, {"aaaa", "out"});
        EXPECT_EQ(run.out, cp866(text));
        EXPECT_EQ(run.exit_status, 7);
        EXPECT_EQ(to_hex(read_file(dir.file("out"))), "51 00 61 FF 01 00 00");
        if (pseudo_terminal_available()) {
            EXPECT_EQ(run_in(dir.path(), c.program->path, {"aaaa", "out"}, terminal("C.UTF-8")).out, text);
        }

        write_file(dir.file("noise"), random_bytes(65520, 4));
        run = run_in(dir.path(), c.program->path, {"noise", "out"});
        EXPECT_EQ(run.out.find(cp866("  Исходный")), std::string::npos);
        EXPECT_EQ(run.exit_status, 7);
        EXPECT_GT(read_file(dir.file("out")).size(), 65536U);
    }
}

TEST(PackerPrograms, ReadAndWriteFailuresAreReported)
{
    const std::string large = zero_runs(glyz::max_input_bytes);
    const struct {
        const packer_program* program;
        const char* what;
        std::string input;  // written to the file "in"; empty: the input is a system file
        const char* input_name;
        const char* output;
        std::string tail;
    } cases[] = {
        // The packers' stream stays buffered to the end, or fails while packing.
        {&glyz_program, "small", std::string(1000, 'a'), "in", "/dev/full", expected::packed + expected::io_error},
        {&glyz_program, "large", random_bytes(65520, 8), "in", "/dev/full", expected::io_error},
        {&glyz_program, "would not pack either", "aaaa", "in", "/dev/full", expected::packed + expected::io_error},
        {&glyzopt_program, "small", std::string(1000, 'a'), "in", "/dev/full", expected::packed + expected::io_error},
        {&glyzopt_program, "large", random_bytes(65520, 8), "in", "/dev/full", expected::io_error},
        {&unglyz_program, "small, buffered until the close", small_stream, "in", "/dev/full", expected::io_error},
        {&unglyz_program, "large", pack(large), "in", "/dev/full", expected::io_error},
        {&unglyz_program, "an input that opens, then fails at the first read", "", "/proc/self/mem", "out",
         expected::io_error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program->texts.name + ", " + c.what);
        temp_dir dir;
        if (!c.input.empty()) {
            write_file(dir.file("in"), c.input);
        }
        program_run run = run_in(dir.path(), c.program->path, {c.input_name, c.output});
        const std::string banner = cp866(c.program->texts.banner);
        const std::string tail = cp866(c.tail);
        ASSERT_GE(run.out.size(), banner.size() + tail.size());
        EXPECT_EQ(run.out.substr(0, banner.size()), banner);
        EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
        EXPECT_EQ(run.out.find(cp866(expected::packed)) != std::string::npos,
                  c.tail.size() > expected::io_error.size());
        EXPECT_EQ(run.out.find(cp866("файл :")), std::string::npos) << "a summary";
        if (!c.program->packs) {
            EXPECT_EQ(run.out, banner + tail);  // no progress line comes between
        }
        EXPECT_EQ(run.exit_status, 6);
        EXPECT_FALSE(file_exists(dir.file("out")));
    }
}

TEST(PackerPrograms, Utf8OnAUtf8Terminal)
{
    if (!pseudo_terminal_available()) {
        GTEST_SKIP() << "no pseudo-terminal";
    }
    const struct {
        const packer_program* program;
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {&glyz_program, {}, expected::glyz.banner + expected::glyz.usage},
        {&glyzopt_program, {}, expected::glyzopt.banner + expected::glyzopt.usage},
        {&unglyz_program, {}, expected::unglyz.banner + expected::unglyz.usage},
        // A %s argument of the table (the reason) in the same character set as the rest.
        {&unglyz_program,
         {"packed", "out"},
         expected::unglyz.banner + expected::damaged("нулевое смещение короткой ссылки", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program->texts.name + " " + ::testing::PrintToString(c.args));
        temp_dir dir;
        write_file(dir.file("packed"), hex("01 00 61 00"));
        EXPECT_EQ(run_in(dir.path(), c.program->path, c.args, terminal("C.UTF-8")).out, c.text);
        EXPECT_EQ(run_in(dir.path(), c.program->path, c.args, terminal("C")).out, cp866(c.text));
        program_options pipe;
        pipe.set_env = {"LC_ALL=C.UTF-8"};
        EXPECT_EQ(run_in(dir.path(), c.program->path, c.args, pipe).out, cp866(c.text));
    }
}

}  // namespace
