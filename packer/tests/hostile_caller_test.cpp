// The three packer programs run as a hostile caller runs them: standard streams closed or
// lost, inputs that are FIFOs or devices, reads that fail, files whose content is not their
// size, outputs that are standard output, FIFOs or devices, a locale named but not installed.
// Statuses are the numbers README lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console_helpers.h"
#include "expected_texts.h"
#include "fifo_reader.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

namespace {

using expected::input_error;
using expected::io_error;

// Each program with an input it handles completely, long enough to take several reads.
struct program_case {
    const char* name;
    const char* path;
    std::string banner;
    std::string input;
    int reads;  // of the input, the last one meeting its end
    std::string output_error;
};

// Partly incompressible, so that its stream is longer than a pipe's page and a FIFO's reader
// can go away in the middle of it.
const std::string font = random_bytes(6000, 11) + near_repeats(14000, 11);

const program_case programs[] = {
    {"GLYZ", GLYZ_PROGRAM, expected::glyz.banner, font, 3, expected::glyz.output_error},
    {"GLYZOPT", GLYZOPT_PROGRAM, expected::glyzopt.banner, font, 3, expected::glyzopt.output_error},
    {"UNGLYZ", UNGLYZ_PROGRAM, expected::unglyz.banner, pack(random_bytes(20000, 12)), 2,
     expected::unglyz.output_error},
};

// A run on a regular file, as every other run should end: the console text and the output.
struct normal_run {
    std::string console;
    std::string output;
};

normal_run run_normally(const program_case& p)
{
    temp_dir dir;
    write_file(dir.file("in"), p.input);
    program_run r = run_in(dir.path(), p.path, {"in", "out"});
    EXPECT_EQ(r.exit_status, 0);
    return {r.out, read_file(dir.file("out"))};
}

TEST(HostileCaller, ClosedStandardStreamsChangeNoFile)
{
    const std::vector<int> closed_sets[] = {{0}, {1}, {2}, {0, 1}, {1, 2}, {0, 1, 2}};
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        temp_dir normal;
        write_file(normal.file("in"), p.input);
        program_run expected = run_in(normal.path(), p.path, {"in", "out"});
        ASSERT_EQ(expected.exit_status, 0);
        for (const auto& closed : closed_sets) {
            SCOPED_TRACE(::testing::PrintToString(closed));
            temp_dir dir;
            write_file(dir.file("in"), p.input);
            program_options options;
            options.closed_fds = closed;
            program_run r = run_in(dir.path(), p.path, {"in", "out"}, options);
            EXPECT_EQ(r.exit_status, 0);
            EXPECT_EQ(read_file(dir.file("out")), read_file(normal.file("out")));
            EXPECT_EQ(read_file(dir.file("in")), p.input);
        }
    }
}

TEST(HostileCaller, FifosAndDevicesAreTheInputError)
{
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        temp_dir dir;
        ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
        for (const char* input : {"fifo", "/dev/null", "/dev/zero"}) {
            SCOPED_TRACE(input);
            program_options options;
            options.time_limit_seconds = 10;  // a hang fails here
            program_run r = run_in(dir.path(), p.path, {input, "out"}, options);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.out, cp866(p.banner + input_error));
            EXPECT_EQ(r.exit_status, 2);
            EXPECT_FALSE(file_exists(dir.file("out")));
        }
    }
}

bool strace_works()
{
    return run_program({"/usr/bin/strace", "-f", "-o", "/dev/null", "true"}).exit_status == 0;
}

TEST(HostileCaller, ReadErrorsAreTheIoError)
{
    if (!strace_works()) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        // Every read: the first, those inside the file, the one that would meet its end.
        for (int when = 1; when <= p.reads; ++when) {
            SCOPED_TRACE(when);
            temp_dir dir;
            write_file(dir.file("in"), p.input);
            program_options options;
            options.time_limit_seconds = 30;
            // LeakSanitizer cannot run under a tracer; the sanitizer build keeps its other checks.
            const char* asan = std::getenv("ASAN_OPTIONS");
            options.set_env = {std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"};
            program_run r = run_in(dir.path(), "/usr/bin/strace",
                                   {"-f", "-o", "/dev/null", "-P", "in", "-e", "trace=read", "-e",
                                    "inject=read:error=EIO:when=" + std::to_string(when), p.path, "in", "out"},
                                   options);
            EXPECT_EQ(r.out, cp866(p.banner + io_error));
            EXPECT_EQ(r.exit_status, 6);
            EXPECT_FALSE(file_exists(dir.file("out")));
        }
    }
}

TEST(HostileCaller, PackersRefuseAFileWhoseContentIsNotItsSize)
{
    const char* odd = "/sys/devices/system/cpu/online";  // size 4096, a few bytes of content
    struct stat st;
    if (stat(odd, &st) != 0 || static_cast<std::size_t>(st.st_size) == read_file(odd).size()) {
        GTEST_SKIP() << odd << " is not there or tells its size";
    }
    for (const auto& p : programs) {
        if (std::string(p.name) == "UNGLYZ") {
            continue;  // reads what is there, whatever the size says
        }
        SCOPED_TRACE(p.name);
        temp_dir dir;
        program_run r = run_in(dir.path(), p.path, {odd, "out"});
        EXPECT_EQ(r.out, cp866(p.banner + io_error));
        EXPECT_EQ(r.exit_status, 6);
        EXPECT_FALSE(file_exists(dir.file("out")));
    }
}

// The console is a side channel: a reader that has gone (`| true`, `| head -c 1`, one that
// stopped in the progress lines) or a console that fails every write changes neither the
// output nor the status.
TEST(HostileCaller, ALostConsoleChangesNoFileNorTheStatus)
{
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        const normal_run normal = run_normally(p);
        for (long stops_after : {0L, 1L, 100L, -1L}) {
            SCOPED_TRACE(stops_after);
            temp_dir dir;
            write_file(dir.file("in"), p.input);
            program_options options;
            if (stops_after >= 0) {
                options.stdout_reader_stops_after = stops_after;
            } else {
                options.stdout_file = "/dev/full";
            }
            program_run r = run_in(dir.path(), p.path, {"in", "out"}, options);
            EXPECT_EQ(r.exit_status, 0);
            EXPECT_EQ(r.out, normal.console.substr(0, r.out.size()));
            EXPECT_EQ(read_file(dir.file("out")), normal.output);
        }
    }
}

// The output named is standard output: refused before a byte of it is written, with the
// output error after the console text that went before. A file that held something keeps it.
TEST(HostileCaller, AnOutputThatIsStandardOutputIsRefused)
{
    const struct {
        const char* output;
        bool to_file;  // standard output is the file "f" (else a pipe)
        bool appends;  // as `>> f`, onto what f held
    } cases[] = {
        {"/dev/stdout", true, false},   // prog in /dev/stdout > f
        {"f", true, false},             // prog in f > f
        {"f", true, true},              // prog in f >> f
        {"/dev/stdout", false, false},  // prog in /dev/stdout | cat
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.output) + (c.appends ? " >>" : c.to_file ? " >" : " |"));
            temp_dir dir;
            write_file(dir.file("in"), p.input);
            write_file(dir.file("f"), "held\n");
            program_options options;
            if (c.to_file) {
                options.stdout_file = dir.file("f");
                options.stdout_appends = c.appends;
            }
            program_run r = run_in(dir.path(), p.path, {"in", c.output}, options);
            EXPECT_EQ(r.exit_status, 5);
            const std::string console = cp866(p.banner + p.output_error);
            if (c.to_file) {
                EXPECT_EQ(read_file(dir.file("f")), (c.appends ? "held\n" : "") + console);
            } else {
                EXPECT_EQ(r.out, console);
                EXPECT_EQ(read_file(dir.file("f")), "held\n");
            }
            EXPECT_EQ(read_file(dir.file("in")), p.input);
        }
    }
}

// A FIFO gets the whole output, its reader there from the start or coming late while the
// program waits for it, as any writer does; /dev/null takes it as a file would, also when it is
// standard output too.
TEST(HostileCaller, AFifoOrDeviceOutputGetsTheWholeOutput)
{
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        const normal_run normal = run_normally(p);
        for (int late_ms : {0, 300}) {
            SCOPED_TRACE(late_ms);
            temp_dir dir;
            write_file(dir.file("in"), p.input);
            fifo_plan plan;
            plan.open_after_ms = late_ms;
            fifo_reader reader(dir.file("fifo"), plan);
            program_options options;
            options.time_limit_seconds = 20;  // a hang fails here
            program_run r = run_in(dir.path(), p.path, {"in", "fifo"}, options);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.exit_status, 0);
            EXPECT_EQ(r.out, normal.console);
            EXPECT_EQ(reader.bytes(), normal.output);
        }
        temp_dir dir;
        write_file(dir.file("in"), p.input);
        program_run r = run_in(dir.path(), p.path, {"in", "/dev/null"});
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out, normal.console);
        // Standard output on /dev/null as well: a device holds no file to spoil.
        program_options quiet;
        quiet.stdout_file = "/dev/null";
        EXPECT_EQ(run_in(dir.path(), p.path, {"in", "/dev/stdout"}, quiet).exit_status, 0);
    }
}

// A FIFO whose reader goes away in the middle is a failed write: the I/O error, status 6.
TEST(HostileCaller, AFifoReaderThatGoesAwayIsAFailedWrite)
{
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        temp_dir dir;
        write_file(dir.file("in"), p.input);
        fifo_plan plan;
        plan.stop_after = 100;
        fifo_reader reader(dir.file("fifo"), plan);
        program_options options;
        options.time_limit_seconds = 20;
        program_run r = run_in(dir.path(), p.path, {"in", "fifo"}, options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 6);
        const std::string tail = cp866(io_error);
        ASSERT_GE(r.out.size(), tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        EXPECT_EQ(r.out.find(cp866("  Упакованный файл")), std::string::npos);
        EXPECT_EQ(reader.bytes(), run_normally(p).output.substr(0, 100));
    }
}

// A locale that is named but not installed, as in containers and minimal systems: its name
// tells the terminal's character set.
TEST(HostileCaller, ALocaleNamedButMissingIsTakenByItsName)
{
    if (!pseudo_terminal_available()) {
        GTEST_SKIP() << "no pseudo-terminal";
    }
    const struct {
        std::vector<std::string> environment;
        bool utf8;
    } cases[] = {
        {{"LANG=ru_RU.UTF-8"}, true},
        {{"LANG=xx_XX.utf8"}, true},
        {{"LC_CTYPE=xx_XX.UTF-8", "LANG=C"}, true},
        {{"LC_ALL=xx_XX.KOI8-R", "LANG=xx_XX.UTF-8"}, false},
        {{"LANG=xx_XX.KOI8-R"}, false},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c.environment));
            temp_dir dir;
            program_options options;
            options.on_terminal = true;
            options.unset_env = {"LC_ALL", "LC_CTYPE", "LANG"};
            options.set_env = c.environment;
            program_run r = run_in(dir.path(), p.path, {"missing", "out"}, options);
            const std::string text = p.banner + input_error;
            EXPECT_EQ(r.out, c.utf8 ? text : cp866(text));
        }
    }
}

}  // namespace
