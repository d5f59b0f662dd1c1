// romdump run as a user runs it, on a saved memory image: console bytes, exit status and the
// tqb.bin left behind.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "fifo_reader.h"
#include "physical_memory.h"
#include "rom_grabber.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

constexpr long rom_base = 0xC0000;
const std::string invalid = "Invalid VBIOS!";
const std::string old_image(140000, 'o');  // longer than any image, so a missed truncation shows

// Three header bytes, then bytes that differ from block to block, for count blocks (at least
// the header).
std::string rom_bytes(unsigned char first, unsigned char second, unsigned blocks)
{
    std::string rom(blocks == 0 ? 3 : blocks * 512, '\0');
    for (std::size_t i = 0; i < rom.size(); ++i) {
        rom[i] = static_cast<char>((i * 31 + (i >> 9) * 7 + 1) & 0xFF);
    }
    rom[0] = static_cast<char>(first);
    rom[1] = static_cast<char>(second);
    rom[2] = static_cast<char>(blocks);
    return rom;
}

// A sparse memory image: guard bytes just below the ROM, the ROM at linear 0xC0000, then
// trailing guard bytes; the file ends at length.
void write_memory(const std::string& path, const std::string& rom, std::size_t trailing = 0)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string guard(512, '\xEE');
    std::string tail = rom + guard.substr(0, trailing);
    ASSERT_EQ(pwrite(fd, guard.data(), guard.size(), rom_base - 512), 512);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), rom_base), static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(close(fd), 0);
}

// romdump in folder, reading the memory source, under a time limit (a source that blocks fails
// the test instead of holding it).
program_run run_romdump(const temp_dir& folder, const std::string& source, const std::vector<std::string>& args = {},
                        program_options options = {})
{
    std::vector<std::string> argv = {ROMDUMP_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    options.working_dir = folder.path();
    options.set_env = {"ROMDUMP_MEM=" + source};
    options.time_limit_seconds = 10;
    return run_program(argv, options);
}

class romdump_run : public ::testing::Test {
protected:
    temp_dir dir;
    std::string memory = dir.file("memory.img");
    std::string output = dir.file("tqb.bin");

    program_run run(const std::vector<std::string>& args = {}, const std::string& source = "")
    {
        return run_romdump(dir, source.empty() ? memory : source, args);
    }
};

struct copy_case {
    const char* name;
    unsigned char first, second;
    unsigned blocks;
    std::size_t trailing;  // memory bytes after the image
    std::vector<std::string> args;
    bool old_file;  // a tqb.bin is there before the run
    bool invalid_shown;
};

const copy_case copy_cases[] = {
    {"blocks_64", 0x55, 0xAA, 64, 512, {}, false, false},
    {"blocks_64_over_old_file", 0x55, 0xAA, 64, 512, {}, true, false},
    {"blocks_128_past_64k", 0x55, 0xAA, 128, 512, {}, true, false},
    {"blocks_255_to_0xDFDFF", 0x55, 0xAA, 255, 512, {}, true, false},
    {"blocks_255_source_ends_with_image", 0x55, 0xAA, 255, 0, {}, false, false},
    {"blocks_0", 0x55, 0xAA, 0, 512, {}, true, true},
    {"bad_signature_with_blocks", 0x55, 0xAB, 2, 512, {}, true, true},
    {"signature_bytes_swapped", 0xAA, 0x55, 3, 512, {}, false, true},
    {"bad_signature_and_blocks_0", 0x00, 0x00, 0, 512, {}, true, true},
    {"arguments_ignored", 0x55, 0xAA, 64, 512, {"other.bin", "-h", "tqb.bin"}, true, false},
};

void PrintTo(const copy_case& c, std::ostream* os)
{
    *os << c.name;
}

class romdump_copy : public romdump_run, public ::testing::WithParamInterface<copy_case> {};

TEST_P(romdump_copy, copies_the_declared_image)
{
    const copy_case& c = GetParam();
    std::string rom = rom_bytes(c.first, c.second, c.blocks);
    write_memory(memory, rom, c.trailing);
    if (c.old_file) {
        write_file(output, old_image);
    }
    program_run r = run(c.args);
    EXPECT_EQ(r.out, c.invalid_shown ? invalid : "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    ASSERT_TRUE(file_exists(output));
    std::string copied = read_file(output);
    EXPECT_EQ(copied.size(), c.blocks * 512u);
    EXPECT_TRUE(copied == rom.substr(0, c.blocks * 512u)) << "tqb.bin differs from the ROM";
}

INSTANTIATE_TEST_SUITE_P(cases, romdump_copy, ::testing::ValuesIn(copy_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct unreadable_case {
    const char* name;
    int source;  // what the memory source is (see below)
    bool old_file;
};
enum { source_missing, source_directory, source_fifo, source_empty, source_ends_in_header, source_ends_in_image };

const unreadable_case unreadable_cases[] = {
    {"missing", source_missing, false},
    {"missing_keeps_old_file", source_missing, true},
    {"directory", source_directory, true},
    {"fifo_without_writer", source_fifo, true},
    {"empty", source_empty, true},
    {"ends_inside_header", source_ends_in_header, true},
    {"ends_inside_image", source_ends_in_image, true},
    {"ends_inside_image_no_old_file", source_ends_in_image, false},
};

void PrintTo(const unreadable_case& c, std::ostream* os)
{
    *os << c.name;
}

class romdump_unreadable : public romdump_run, public ::testing::WithParamInterface<unreadable_case> {};

TEST_P(romdump_unreadable, reports_and_leaves_tqb_bin_alone)
{
    const unreadable_case& c = GetParam();
    std::string reason;
    std::string rom = rom_bytes(0x55, 0xAA, 64);
    switch (c.source) {
    case source_missing: reason = std::strerror(ENOENT); break;
    case source_directory:
        ASSERT_EQ(mkdir(memory.c_str(), 0755), 0);
        reason = "not a file or a memory device";
        break;
    case source_fifo:
        ASSERT_EQ(mkfifo(memory.c_str(), 0644), 0);
        reason = "not a file or a memory device";
        break;
    case source_empty:
        write_file(memory, "");
        reason = "the source ends before the ROM header";
        break;
    case source_ends_in_header:
        write_memory(memory, rom.substr(0, 2));
        reason = "the source ends before the ROM header";
        break;
    case source_ends_in_image:
        // One byte short of the 64 declared blocks.
        write_memory(memory, rom.substr(0, rom.size() - 1));
        reason = "the source ends inside the ROM image";
        break;
    }
    if (c.old_file) {
        write_file(output, old_image);
    }
    program_run r = run();
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "Cannot read the video BIOS from " + memory + ": " + reason + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(file_exists(output), c.old_file);
    EXPECT_TRUE(read_file(output) == (c.old_file ? old_image : "")) << "tqb.bin was touched";
}

INSTANTIATE_TEST_SUITE_P(cases, romdump_unreadable, ::testing::ValuesIn(unreadable_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The header is tested only once tqb.bin exists, so the two messages never share a line.
TEST_F(romdump_run, tqb_bin_that_is_a_directory_cannot_be_created)
{
    ASSERT_EQ(mkdir(output.c_str(), 0755), 0);
    for (int second : {0xAA, 0x00}) {
        write_memory(memory, rom_bytes(0x55, static_cast<unsigned char>(second), 4));
        program_run r = run();
        EXPECT_EQ(r.out, std::string("Cannot create tqb.bin: ") + std::strerror(EISDIR) + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_status, 2);
    }
    struct stat st;
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(romdump_run, read_only_folder_refuses_tqb_bin)
{
    write_memory(memory, rom_bytes(0x55, 0xAA, 4));
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    program_options options;
    if (geteuid() == 0) {
        // Root writes into a read-only folder; an ordinary user meets the refusal.
        options.user_id = 65534;  // nobody, nogroup
        options.group_id = 65534;
    }
    program_run r = run_romdump(dir, memory, {}, options);
    if (r.exit_status == 125 || r.exit_status == 127) {
        GTEST_SKIP() << "cannot run romdump as an unprivileged user";
    }
    EXPECT_EQ(r.out, std::string("Cannot create tqb.bin: ") + std::strerror(EACCES) + "\n");
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_FALSE(file_exists(output));
}

// A character device is a memory source: /dev/zero reads as a memory without a ROM.
TEST_F(romdump_run, character_device_is_read_as_memory)
{
    write_file(output, old_image);
    program_run r = run({}, "/dev/zero");
    EXPECT_EQ(r.out, invalid);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(file_exists(output));
    EXPECT_EQ(read_file(output), "");
}

// tqb.bin that is the memory source, by its own name or by a path to it: refused before it is
// truncated.
TEST_F(romdump_run, tqb_bin_that_is_the_memory_source_is_refused)
{
    write_memory(output, rom_bytes(0x55, 0xAA, 4));
    const std::string before = read_file(output);
    for (const std::string& source : {std::string("tqb.bin"), output, dir.path() + "/./tqb.bin"}) {
        SCOPED_TRACE(source);
        program_run r = run({}, source);
        EXPECT_EQ(r.out, "Cannot create tqb.bin: it is the memory source\n");
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_TRUE(read_file(output) == before) << "the memory source was written over";
    }
}

// A link from the test's folder to a file outside it: romdump refuses to write over it through
// the link, and the folder's clean-up leaves the file as it was (bytes and mode).
TEST(romdump_link, tqb_bin_linked_to_the_memory_source_outside_the_folder)
{
    temp_dir outside;
    const std::string memory = outside.file("memory.img");
    write_memory(memory, rom_bytes(0x55, 0xAA, 4));
    ASSERT_EQ(chmod(memory.c_str(), 0640), 0);
    const std::string before = read_file(memory);
    {
        temp_dir work;
        ASSERT_EQ(symlink(memory.c_str(), work.file("tqb.bin").c_str()), 0);
        program_run r = run_romdump(work, memory);
        EXPECT_EQ(r.out, "Cannot create tqb.bin: it is the memory source\n");
        EXPECT_EQ(r.exit_status, 2);
    }
    struct stat st;
    ASSERT_EQ(stat(memory.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(read_file(memory) == before) << "the memory source was written over";
}

// A full disc: the small image fails when the close writes it out, the large one in the write.
// tqb.bin is a link to /dev/full, which stays as it was after the folder is gone.
TEST(romdump_full_disc, failed_write_or_close_is_reported_and_255)
{
    struct stat device_before;
    if (access("/dev/full", W_OK) != 0 || stat("/dev/full", &device_before) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    {
        temp_dir work;
        const std::string memory = work.file("memory.img");
        ASSERT_EQ(symlink("/dev/full", work.file("tqb.bin").c_str()), 0);
        for (unsigned blocks : {1u, 64u, 255u}) {
            write_memory(memory, rom_bytes(0x55, 0xAA, blocks));
            program_run r = run_romdump(work, memory);
            EXPECT_EQ(r.out, std::string("Cannot write tqb.bin: ") + std::strerror(ENOSPC) + "\n") << blocks;
            EXPECT_EQ(r.exit_status, 255) << blocks << " blocks";
        }
        // Nothing to write: the close succeeds.
        write_memory(memory, rom_bytes(0x55, 0xAA, 0));
        program_run r = run_romdump(work, memory);
        EXPECT_EQ(r.out, invalid);
        EXPECT_EQ(r.exit_status, 0);
    }
    struct stat device_after;
    ASSERT_EQ(stat("/dev/full", &device_after), 0);
    EXPECT_EQ(device_after.st_mode, device_before.st_mode);
}

// With standard descriptors closed, as `romdump >&-` leaves them, tqb.bin holds the image alone,
// byte for byte as after a normal run, and the status is the same.
TEST_F(romdump_run, closed_standard_streams_change_neither_tqb_bin_nor_the_status)
{
    const std::vector<int> closed_sets[] = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
    for (int second : {0xAA, 0xAB}) {
        write_memory(memory, rom_bytes(0x55, static_cast<unsigned char>(second), 4), 512);
        program_run normal = run();
        const std::string expected = read_file(output);
        for (const auto& closed : closed_sets) {
            SCOPED_TRACE(testing::PrintToString(closed) + " closed, header byte " + std::to_string(second));
            write_file(output, old_image);
            program_options options;
            options.closed_fds = closed;
            program_run r = run_romdump(dir, memory, {}, options);
            EXPECT_EQ(r.exit_status, normal.exit_status);
            EXPECT_TRUE(read_file(output) == expected) << "tqb.bin differs from a normal run's";
        }
    }
}

// The console is a side channel: with its reader gone (`| true`, `| head -c 1`) or every write
// to it failing, tqb.bin is written whole after "Invalid VBIOS!", and the status is 0.
TEST_F(romdump_run, a_lost_console_changes_neither_tqb_bin_nor_the_status)
{
    const std::string rom = rom_bytes(0x55, 0xAB, 64);
    write_memory(memory, rom, 512);
    for (long stops_after : {0L, 1L, -1L}) {
        SCOPED_TRACE(stops_after);
        write_file(output, old_image);
        program_options options;
        if (stops_after >= 0) {
            options.stdout_reader_stops_after = stops_after;
        } else {
            options.stdout_file = "/dev/full";
        }
        program_run r = run_romdump(dir, memory, {}, options);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out, invalid.substr(0, r.out.size()));
        EXPECT_TRUE(read_file(output) == rom) << "tqb.bin differs from the ROM";
    }
}

// `romdump > tqb.bin`: tqb.bin is standard output, where the messages would go in among the
// image's bytes; refused before a byte of it is written. The refusal itself is what lands there.
TEST_F(romdump_run, tqb_bin_that_is_standard_output_is_refused)
{
    write_memory(memory, rom_bytes(0x55, 0xAB, 4), 512);
    const std::string refusal = "Cannot create tqb.bin: it is standard output\n";
    for (bool appends : {false, true}) {
        SCOPED_TRACE(appends ? ">>" : ">");
        write_file(output, "held\n");
        program_options options;
        options.stdout_file = output;
        options.stdout_appends = appends;
        program_run r = run_romdump(dir, memory, {}, options);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(read_file(output), (appends ? "held\n" : "") + refusal);
    }
}

// tqb.bin as a FIFO: the reader gets the whole image, there from the start or coming late while
// romdump waits for it; a reader that goes away in the middle is a failed write. A link to
// /dev/null takes the image as a file would.
TEST_F(romdump_run, tqb_bin_that_is_a_fifo_or_dev_null_gets_the_whole_image)
{
    const std::string rom = rom_bytes(0x55, 0xAA, 64);
    write_memory(memory, rom, 512);
    const struct {
        int open_after_ms;
        long stop_after;
        int status;
        std::string out;
    } readers[] = {
        {0, -1, 0, ""},
        {300, -1, 0, ""},
        {0, 100, 255, std::string("Cannot write tqb.bin: ") + std::strerror(EPIPE) + "\n"},
    };
    for (const auto& c : readers) {
        SCOPED_TRACE(std::to_string(c.open_after_ms) + " ms late, stops after " + std::to_string(c.stop_after));
        fifo_reader reader(output, {.open_after_ms = c.open_after_ms, .stop_after = c.stop_after});
        program_run r = run();
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(reader.bytes() == (c.stop_after < 0 ? rom : rom.substr(0, 100)))
            << "the FIFO's reader got other bytes";
    }
    ASSERT_EQ(unlink(output.c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", output.c_str()), 0);
    program_run r = run();
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
}

// The grabber itself prints nothing: a source it cannot read comes back as the status and the
// reason that the command tells (tqb.bin is not reached, so the test's own folder is safe).
TEST(grab_video_rom, unreadable_source_comes_back_as_status_and_reason)
{
    temp_dir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    write_memory(dir.file("short.img"), rom_bytes(0x55, 0xAA, 4).substr(0, 1000));
    write_memory(dir.file("no_header.img"), "\x55");
    struct reason_case {
        std::string source;
        romdump_reason reason;
        int error_number;
    };
    const reason_case cases[] = {
        {dir.file("missing.img"), romdump_system_error, ENOENT},
        {dir.file("fifo"), romdump_not_memory, 0},
        {dir.path(), romdump_not_memory, 0},
        {dir.file("no_header.img"), romdump_no_header, 0},
        {dir.file("short.img"), romdump_short_image, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        testing::internal::CaptureStdout();
        romdump_result result = grab_video_rom(c.source.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.reason, c.reason);
        if (c.reason == romdump_system_error) {
            EXPECT_EQ(result.error_number, c.error_number);
        }
    }
}

// An empty ROMDUMP_MEM counts as unset: the real memory device.
TEST(memory_source, ROMDUMP_MEM_names_the_source_when_not_empty)
{
    ASSERT_EQ(setenv("ROMDUMP_MEM", "/saved/memory.img", 1), 0);
    EXPECT_STREQ(memory_source_path(), "/saved/memory.img");
    ASSERT_EQ(setenv("ROMDUMP_MEM", "", 1), 0);
    EXPECT_STREQ(memory_source_path(), "/dev/mem");
    ASSERT_EQ(unsetenv("ROMDUMP_MEM"), 0);
    EXPECT_STREQ(memory_source_path(), "/dev/mem");
}

}  // namespace
