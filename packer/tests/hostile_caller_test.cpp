// The three packer programs run as a hostile caller runs them: standard streams closed,
// inputs that are FIFOs or devices, reads that fail, files whose content is not their size.
// Statuses are the numbers README lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console_helpers.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

namespace {

const std::string input_error = "ERR: Невозможно открыть входной файл.\n";
const std::string io_error = "\nERR: Ошибка ввода-вывода.\n";

// Each program with an input it handles completely, long enough to take several reads.
struct program_case {
    const char* name;
    const char* path;
    std::string banner;
    std::string input;
    int reads;  // of the input, the last one meeting its end
};

const std::string font = near_repeats(20000, 11);

const program_case programs[] = {
    {"GLYZ", GLYZ_PROGRAM, "\nGLYZ 1.00 - упаковщик фонтов для VBIOS. Сборка для Linux.\n", font, 3},
    {"GLYZOPT", GLYZOPT_PROGRAM, "\nGLYZOPT 1.00 - упаковщик фонтов для VBIOS, оптимальный разбор. Сборка для Linux.\n",
     font, 3},
    {"UNGLYZ", UNGLYZ_PROGRAM, "\nUNGLYZ 1.00 - распаковщик фонтов для VBIOS. Сборка для Linux.\n",
     pack(random_bytes(20000, 12)), 2},
};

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

}  // namespace
