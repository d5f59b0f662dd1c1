// dulp run as a user runs it, in a temporary folder: what it prints, its exit status, and the
// ROM image it leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "rom_images.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

std::string checksum_line(unsigned sum)
{
    char line[32];
    static_cast<void>(std::snprintf(line, sizeof line, "\nChecksum = 0x%02Xh\n", sum));
    return line;
}

const std::string syntax_line = "\nSyntax: dulp file.rom!\n";
const std::string invalid_line = "\nInvalid VBIOS file!\n";

class dulp_run : public ::testing::Test {
protected:
    program_options in_dir() const
    {
        program_options options;
        options.working_dir = dir.path();
        return options;
    }

    program_run dulp(std::vector<std::string> args) const
    {
        args.insert(args.begin(), DULP_PROGRAM);
        return run_program(args, in_dir());
    }

    temp_dir dir;
};

struct worked_image {
    const char* what;
    std::string image;
    unsigned sum;
    char correction;
};

const worked_image worked_images[] = {
    {"55 AA 01 10 then zeros", rom_image(1, rom_header(1) + '\x10'), 0x10, '\xF0'},
    {"55 AA 01 then zeros", rom_image(1, rom_header(1)), 0x00, '\x00'},
    {"a sum of 10 shows two digits", rom_image(1, rom_header(1) + '\x0A'), 0x0A, '\xF6'},
    {"the old last byte takes no part", rom_image(1, rom_header(1) + '\x10').replace(511, 1, "\x77"), 0x10, '\xF0'},
    {"two blocks", rom_image(2, rom_header(2)), 0x01, '\xFF'},
};

TEST_F(dulp_run, WorkedImagesGetTheirSumAndCorrectionByte)
{
    for (const auto& w : worked_images) {
        SCOPED_TRACE(w.what);
        write_file(dir.file("vbios.rom"), w.image);
        program_run run = dulp({"vbios.rom"});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.out, checksum_line(w.sum));
        EXPECT_EQ(run.err, "");
        std::string expected = w.image;
        expected.back() = w.correction;
        EXPECT_EQ(read_file(dir.file("vbios.rom")), expected);
    }
}

TEST_F(dulp_run, NotExactlyOneArgumentIsASyntaxErrorAndOpensNothing)
{
    std::string image = rom_image(1, rom_header(1) + '\x10');
    write_file(dir.file("a.rom"), image);
    write_file(dir.file("b.rom"), image);
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a.rom", "b.rom"}}) {
        SCOPED_TRACE(args.size());
        program_run run = dulp(args);
        EXPECT_EQ(run.exit_status, 255);
        EXPECT_EQ(run.out, syntax_line);
        EXPECT_EQ(read_file(dir.file("a.rom")), image);
        EXPECT_EQ(read_file(dir.file("b.rom")), image);
    }
}

struct refused_file {
    const char* what;
    std::string bytes;
    std::string out;
    int exit_status;
};

const refused_file refused_files[] = {
    {"empty", "", invalid_line, 254},
    {"one byte", "\x55", invalid_line, 254},
    {"signature only", "\x55\xAA", invalid_line, 254},
    {"block count 0", rom_header(0), invalid_line, 254},
    {"block count 0 in a whole block", rom_image(1, rom_header(0)), invalid_line, 254},
    {"signature bytes swapped", rom_image(1, "\xAA\x55\x01"), invalid_line, 254},
    {"text", "Option ROM, version 1\n", invalid_line, 254},
    {"one byte short", rom_image(1, rom_header(1)).substr(0, 511),
     "\nFile length 511 does not match image length 512!\n", 252},
    {"one block too long", rom_image(2, rom_header(1)), "\nFile length 1024 does not match image length 512!\n", 252},
    {"255 blocks but one byte", rom_image(255, rom_header(255)).substr(0, 130559),
     "\nFile length 130559 does not match image length 130560!\n", 252},
};

TEST_F(dulp_run, InvalidAndMismatchedFilesAreRefusedUnchanged)
{
    std::vector<refused_file> cases(std::begin(refused_files), std::end(refused_files));
    // A file of a header alone: no ROM, or far shorter than its blocks.
    for (const auto& h : rom_header_cases()) {
        std::string out = h.is_header
                              ? "\nFile length " + std::to_string(h.bytes.size()) + " does not match image length " +
                                    std::to_string(h.block_count * 512) + "!\n"
                              : invalid_line;
        cases.push_back({h.what, h.bytes, out, h.is_header ? 252 : 254});
    }
    for (const auto& r : cases) {
        SCOPED_TRACE(r.what);
        write_file(dir.file("vbios.rom"), r.bytes);
        program_run run = dulp({"vbios.rom"});
        EXPECT_EQ(run.exit_status, r.exit_status);
        EXPECT_EQ(run.out, r.out);
        EXPECT_EQ(read_file(dir.file("vbios.rom")), r.bytes);
    }
}

TEST_F(dulp_run, MissingFileOrFolderCannotBeOpened)
{
    ASSERT_EQ(mkdir(dir.file("roms").c_str(), 0755), 0);
    program_run missing = dulp({"roms/absent.rom"});
    EXPECT_EQ(missing.exit_status, 253);
    EXPECT_EQ(missing.out, "\nCannot open roms/absent.rom!\n");
    EXPECT_FALSE(file_exists(dir.file("roms/absent.rom")));

    program_run folder = dulp({"roms"});
    EXPECT_EQ(folder.exit_status, 253);
    EXPECT_EQ(folder.out, "\nCannot open roms!\n");
}

// A FIFO that nobody writes to and a device are not ROM images: refused at once, never waited on.
TEST_F(dulp_run, FifoOrDeviceCannotBeOpened)
{
    ASSERT_EQ(mkfifo(dir.file("vbios.rom").c_str(), 0644), 0);
    for (const char* name : {"vbios.rom", "/dev/null"}) {
        SCOPED_TRACE(name);
        program_options options = in_dir();
        options.time_limit_seconds = 5;
        program_run run = run_program({DULP_PROGRAM, name}, options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, 253);
        EXPECT_EQ(run.out, std::string("\nCannot open ") + name + "!\n");
    }
}

// With standard descriptors closed, as `dulp x.rom >&-` leaves them, the image is still only the
// image: every byte as after a normal run, and the same status.
TEST_F(dulp_run, ClosedStandardStreamsChangeNeitherTheFileNorTheStatus)
{
    const std::vector<int> closed_sets[] = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
    const std::string images[] = {rom_image(1, rom_header(1) + '\x10'), rom_image(1, rom_header(0))};
    for (const auto& image : images) {
        write_file(dir.file("vbios.rom"), image);
        program_run normal = dulp({"vbios.rom"});
        std::string expected = read_file(dir.file("vbios.rom"));
        for (const auto& closed : closed_sets) {
            SCOPED_TRACE(testing::PrintToString(closed) + " closed, status " + std::to_string(normal.exit_status));
            write_file(dir.file("vbios.rom"), image);
            program_options options = in_dir();
            options.closed_fds = closed;
            program_run run = run_program({DULP_PROGRAM, "vbios.rom"}, options);
            EXPECT_EQ(run.exit_status, normal.exit_status);
            EXPECT_TRUE(read_file(dir.file("vbios.rom")) == expected) << "the image differs from a normal run's";
        }
    }
}

// The console is a side channel: with its reader gone (`| true`, `| head -c 1`) or every write
// to it failing, the correction byte is written all the same, and the status is the run's.
TEST_F(dulp_run, ALostConsoleChangesNeitherTheImageNorTheStatus)
{
    const std::string image = rom_image(1, rom_header(1) + '\x10');
    std::string fixed = image;
    fixed.back() = '\xF0';
    for (long stops_after : {0L, 1L, -1L}) {
        SCOPED_TRACE(stops_after);
        write_file(dir.file("vbios.rom"), image);
        program_options options = in_dir();
        if (stops_after >= 0) {
            options.stdout_reader_stops_after = stops_after;
        } else {
            options.stdout_file = "/dev/full";
        }
        program_run run = run_program({DULP_PROGRAM, "vbios.rom"}, options);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.out, checksum_line(0x10).substr(0, run.out.size()));
        EXPECT_EQ(read_file(dir.file("vbios.rom")), fixed);
    }
}

// The image is standard output (`dulp x.rom >> x.rom`): every line, a refusal too, would go into
// the image, so dulp writes nothing at all and ends with 253.
TEST_F(dulp_run, AnImageThatIsStandardOutputIsLeftAlone)
{
    const std::string image = rom_image(1, rom_header(1) + '\x10');
    const struct {
        const char* name;
        bool appends;  // `>>`; else `>`, which the shell empties first
    } cases[] = {{"vbios.rom", true}, {"/dev/stdout", true}, {"vbios.rom", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.appends ? " >>" : " >"));
        write_file(dir.file("vbios.rom"), image);
        program_options options = in_dir();
        options.stdout_file = dir.file("vbios.rom");
        options.stdout_appends = c.appends;
        program_run run = run_program({DULP_PROGRAM, c.name}, options);
        EXPECT_EQ(run.exit_status, 253);
        EXPECT_EQ(read_file(dir.file("vbios.rom")), c.appends ? image : "");
    }
}

// The correction byte's write fails (strace injects the error into the image's writes alone):
// the checksum line, then the failure, status 255.
TEST_F(dulp_run, FailedWriteOfTheCorrectionByteIsReported)
{
    const char* strace = "/usr/bin/strace";
    if (access(strace, X_OK) != 0) {
        GTEST_SKIP() << "no strace";
    }
    std::string image = rom_image(1, rom_header(1) + '\x10');
    write_file(dir.file("vbios.rom"), image);
    program_options options = in_dir();
    options.time_limit_seconds = 20;
    // A sanitizer build's leak check cannot run under a tracer and would end the run with 1.
    options.set_env = {"LSAN_OPTIONS=detect_leaks=0"};
    program_run run = run_program({strace, "-f", "-o", "/dev/null", "-P", dir.file("vbios.rom"), "-e", "trace=write",
                                   "-e", "inject=write:error=ENOSPC", DULP_PROGRAM, "vbios.rom"},
                                  options);
    if (run.exit_status == 1 && run.out.empty()) {
        GTEST_SKIP() << "strace cannot trace here: " << run.err;
    }
    EXPECT_EQ(run.out, checksum_line(0x10) + "\nCannot write vbios.rom!\n");
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(read_file(dir.file("vbios.rom")), image);
}

constexpr int unprivileged_id = 65534;  // nobody, nogroup

TEST_F(dulp_run, ReadOnlyFileCannotBeOpenedAndStaysAsItWas)
{
    std::string image = rom_image(1, rom_header(1) + '\x10');
    write_file(dir.file("vbios.rom"), image);
    ASSERT_EQ(chmod(dir.file("vbios.rom").c_str(), 0444), 0);

    program_run run;
    if (geteuid() != 0) {
        run = dulp({"vbios.rom"});
    } else {
        // Root may write a read-only file; the refusal shows only for an ordinary user.
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        program_options unprivileged = in_dir();
        unprivileged.user_id = unprivileged_id;
        unprivileged.group_id = unprivileged_id;
        run = run_program({DULP_PROGRAM, "vbios.rom"}, unprivileged);
        if (run.exit_status == 125) {
            GTEST_SKIP() << "cannot switch to an unprivileged user";
        }
        if (run.exit_status == 127) {
            GTEST_SKIP() << "the unprivileged user cannot reach " << DULP_PROGRAM;
        }
    }
    EXPECT_EQ(run.exit_status, 253);
    EXPECT_EQ(run.out, "\nCannot open vbios.rom!\n");
    EXPECT_EQ(read_file(dir.file("vbios.rom")), image);
}

TEST_F(dulp_run, RandomImagesSumToZeroAndStaySoOnASecondRun)
{
    for (std::size_t blocks : {std::size_t{1}, std::size_t{64}, std::size_t{255}}) {
        SCOPED_TRACE(blocks);
        std::mt19937 random(static_cast<std::uint32_t>(blocks));
        std::string image(blocks * 512, '\0');
        for (char& c : image) {
            c = static_cast<char>(random() & 0xFFU);
        }
        image.replace(0, 3, rom_header(static_cast<unsigned>(blocks)));
        // Its twin differs only in the old correction byte.
        std::string twin = image;
        twin.back() = static_cast<char>(twin.back() ^ 0x5A);
        write_file(dir.file("vbios.rom"), image);
        write_file(dir.file("twin.rom"), twin);
        std::string expected_line = checksum_line(rom_byte_sum(image.substr(0, image.size() - 1)));

        program_run first = dulp({"vbios.rom"});
        EXPECT_EQ(first.exit_status, 0);
        EXPECT_EQ(first.out, expected_line);
        std::string fixed = read_file(dir.file("vbios.rom"));
        ASSERT_EQ(fixed.size(), image.size());
        EXPECT_EQ(rom_byte_sum(fixed), 0U);
        EXPECT_EQ(fixed.substr(0, fixed.size() - 1), image.substr(0, image.size() - 1));

        program_run for_twin = dulp({"twin.rom"});
        EXPECT_EQ(for_twin.exit_status, 0);
        EXPECT_EQ(for_twin.out, expected_line);
        EXPECT_EQ(read_file(dir.file("twin.rom")), fixed);

        program_run second = dulp({"vbios.rom"});
        EXPECT_EQ(second.exit_status, 0);
        EXPECT_EQ(second.out, expected_line);
        EXPECT_EQ(read_file(dir.file("vbios.rom")), fixed);
    }
}

}  // namespace
