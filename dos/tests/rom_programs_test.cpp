// ROMDUMP.COM and DULP.COM on the tests' own DOS in QEMU's PC, against the Linux romdump and
// dulp given the same ROM and the same files: the same exit status, the same console text
// (CR LF line ends), the same files left behind. ROMs of many sizes are planted at C0000h,
// up to 255 blocks (C0000h..DFDFFh): a copy that wraps at 64 KB gives other bytes. Then both
// in DOSBox, whose video BIOS sits at C000h (and machine=cga, which has none).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos_machine.h"
#include "dos_text.h"
#include "dosbox.h"
#include "rom_images.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

namespace {

constexpr std::size_t rom_area_bytes = 0x20000;  // C0000h..DFFFFh
constexpr long rom_base = 0xC0000;

// Random bytes over the whole area, the header in front: every 64 KB differs from the others.
std::string rom_area(const std::string& header)
{
    std::string area = random_bytes(rom_area_bytes, 11);
    area.replace(0, header.size(), header);
    return area;
}

struct linux_romdump_run {
    program_run run;
    std::string tqb;
    bool tqb_exists;
};

// The Linux romdump on a memory image that holds the area at C0000h.
linux_romdump_run linux_romdump(const std::string& area, const std::string& arguments_tail = "")
{
    temp_dir folder;
    std::string memory(static_cast<std::size_t>(rom_base), '\0');
    write_file(folder.file("memory"), memory + area);
    program_options options;
    options.working_dir = folder.path();
    options.set_env = {"ROMDUMP_MEM=" + folder.file("memory")};
    std::vector<std::string> argv = {ROMDUMP_PATH};
    if (!arguments_tail.empty()) {
        argv.push_back(arguments_tail);
    }
    linux_romdump_run result{run_program(argv, options), read_file(folder.file("tqb.bin")),
                             file_exists(folder.file("tqb.bin"))};
    return result;
}

dos_machine_run dos_program(const char* com, const std::string& tail, const std::string& area,
                            const std::string& file_name = "", const std::string& file_bytes = "")
{
    dos_machine_request request;
    request.program = read_file(com);
    request.tail = tail;
    request.rom_area = area;
    request.file_name = file_name;
    request.file_bytes = file_bytes;
    return run_dos_machine(request);
}

struct rom_case {
    std::string what;
    std::string header;
};

TEST(romdump_com, copies_the_rom_as_the_linux_program_does)
{
    std::vector<rom_case> cases;
    for (unsigned blocks : {1U, 64U, 127U, 128U, 129U, 255U}) {
        cases.push_back({std::to_string(blocks) + " blocks", rom_header(blocks)});
    }
    cases.push_back({"a wrong signature: copied all the same", "\xAA\x55\x04"});
    cases.push_back({"block count 0", std::string("\x55\xAA\x00", 3)});
    cases.push_back({"a wrong signature and block count 0", std::string("\xAA\x55\x00", 3)});
    for (const rom_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string area = rom_area(c.header);
        dos_machine_run dos = dos_program(ROMDUMP_COM, "", area);
        ASSERT_TRUE(dos.completed) << dos.report;
        linux_romdump_run expected = linux_romdump(area);
        EXPECT_EQ(dos.exit_status, expected.run.exit_status);
        EXPECT_EQ(dos.console, dos_console(expected.run.out));
        ASSERT_EQ(dos.files.count("TQB.BIN"), 1U);
        EXPECT_TRUE(dos.files["TQB.BIN"] == expected.tqb) << "tqb.bin differs";
    }
}

TEST(romdump_com, ignores_arguments_and_empties_an_old_tqb_bin)
{
    std::string area = rom_area(std::string("\x55\xAA\x00", 3));
    dos_machine_run dos = dos_program(ROMDUMP_COM, "X Y", area, "TQB.BIN", std::string(3000, 'o'));
    ASSERT_TRUE(dos.completed) << dos.report;
    EXPECT_EQ(dos.exit_status, 0);
    EXPECT_EQ(dos.console, "Invalid VBIOS!");
    EXPECT_EQ(dos.files["TQB.BIN"], "");
}

// The Linux program's statuses and texts for what only DOS's side can be made to meet here.
TEST(romdump_com, tells_a_tqb_bin_it_cannot_create_or_write)
{
    std::string area = rom_area(rom_header(8));
    dos_machine_request request;
    request.program = read_file(ROMDUMP_COM);
    request.rom_area = area;
    request.file_name = "TQB.BIN";
    request.file_bytes = "kept";
    request.file_read_only = true;
    dos_machine_run read_only = run_dos_machine(request);
    ASSERT_TRUE(read_only.completed) << read_only.report;
    EXPECT_EQ(read_only.exit_status, 2);
    EXPECT_EQ(read_only.console, "Cannot create tqb.bin: Permission denied\r\n");
    EXPECT_EQ(read_only.files["TQB.BIN"], "kept");

    request.file_name.clear();
    request.file_read_only = false;
    request.disk_bytes = 1000;
    dos_machine_run full = run_dos_machine(request);
    ASSERT_TRUE(full.completed) << full.report;
    EXPECT_EQ(full.exit_status, 255);
    EXPECT_EQ(full.console, "Cannot write tqb.bin: No space left on device\r\n");
    EXPECT_EQ(full.files["TQB.BIN"], area.substr(0, 1000));
}

struct dulp_case {
    std::string what;
    std::string arguments;
    std::string image;  // as X.ROM; empty: no file
};

std::vector<dulp_case> dulp_cases()
{
    std::string big = random_bytes(255 * 512, 12);
    big.replace(0, 3, rom_header(255));
    std::vector<dulp_case> cases = {
        {"55 AA 01 10 then zeros", "X.ROM", rom_image(1, rom_header(1) + '\x10')},
        {"55 AA 01 then zeros", "X.ROM", rom_image(1, rom_header(1))},
        {"a sum of 10", "X.ROM", rom_image(1, rom_header(1) + '\x0A')},
        {"the old last byte takes no part", "X.ROM", rom_image(1, rom_header(1) + '\x10').replace(511, 1, "\x77")},
        {"255 blocks: more bytes than a 16-bit count", "X.ROM", big},
        {"one block too short", "X.ROM", rom_image(1, rom_header(1)).substr(0, 511)},
        {"one block too long", "X.ROM", rom_image(2, rom_header(1))},
        {"no argument", "", "x"},
        {"two arguments", "X.ROM X.ROM", rom_image(1, rom_header(1))},
        {"a missing file", "MISSING.ROM", ""},
        {"--version", "--version", ""},
    };
    for (const rom_header_case& h : rom_header_cases()) {
        cases.push_back({std::string("header: ") + h.what, "X.ROM",
                         h.is_header ? rom_image(static_cast<std::size_t>(h.block_count), h.bytes) : h.bytes});
    }
    return cases;
}

program_run linux_dulp(const std::string& folder, const std::string& arguments)
{
    program_options options;
    options.working_dir = folder;
    return run_program(linux_call(DULP_PATH, arguments), options);
}

TEST(dulp_com, fixes_and_refuses_images_as_the_linux_program_does)
{
    for (const dulp_case& c : dulp_cases()) {
        SCOPED_TRACE(c.what);
        dos_machine_run dos = dos_program(DULP_COM, c.arguments, "", c.image.empty() ? "" : "X.ROM", c.image);
        ASSERT_TRUE(dos.completed) << dos.report;
        temp_dir folder;
        if (!c.image.empty()) {
            write_file(folder.file("X.ROM"), c.image);
        }
        program_run expected = linux_dulp(folder.path(), c.arguments);
        EXPECT_EQ(dos.exit_status, expected.exit_status);
        EXPECT_EQ(dos.console, dos_console(expected.out));
        if (!c.image.empty()) {
            EXPECT_TRUE(dos.files["X.ROM"] == read_file(folder.file("X.ROM"))) << "the images differ";
        }
    }
}

TEST(dulp_com, cannot_open_a_read_only_image)
{
    dos_machine_request request;
    request.program = read_file(DULP_COM);
    request.tail = "X.ROM";
    request.file_name = "X.ROM";
    request.file_bytes = rom_image(1, rom_header(1) + '\x10');
    request.file_read_only = true;
    dos_machine_run dos = run_dos_machine(request);
    ASSERT_TRUE(dos.completed) << dos.report;
    EXPECT_EQ(dos.exit_status, 253);
    EXPECT_EQ(dos.console, "\r\nCannot open X.ROM!\r\n");
    EXPECT_EQ(dos.files["X.ROM"], request.file_bytes);
}

// DULP.COM needs a few KB: in 8 KB from its PSP on, its stack goes below the top of what DOS
// gave, and the run is the same.
TEST(dulp_com, runs_in_8_kb)
{
    dos_machine_request request;
    request.program = read_file(DULP_COM);
    request.tail = "X.ROM";
    request.file_name = "X.ROM";
    request.file_bytes = rom_image(1, rom_header(1) + '\x10');
    request.memory_bytes = 8 * 1024;
    dos_machine_run dos = run_dos_machine(request);
    ASSERT_TRUE(dos.completed) << dos.report;
    EXPECT_EQ(dos.exit_status, 0);
    EXPECT_EQ(dos.console, "\r\nChecksum = 0x10h\r\n");
    EXPECT_EQ(dos.files["X.ROM"], rom_image(1, rom_header(1) + '\x10').replace(511, 1, "\xF0"));
}

// DOSBox's own video BIOS: a 32 KB image at C000h that sums to 0; machine=cga has none.
TEST(rom_programs_in_dosbox, copy_dosbox_s_video_bios_and_fix_an_image)
{
    temp_dir machine;
    std::string c = machine.file("c");
    std::filesystem::create_directory(c);
    std::filesystem::copy_file(ROMDUMP_COM, c + "/ROMDUMP.COM");
    std::filesystem::copy_file(DULP_COM, c + "/DULP.COM");
    std::string image = random_bytes(255 * 512, 13).replace(0, 3, rom_header(255));
    write_file(c + "/X.ROM", image);
    std::string output;
    ASSERT_TRUE(run_dosbox(
        {.folder = c,
         .commands = {"ROMDUMP.COM > RD.TXT", status_line("RD.ST"), "DULP.COM X.ROM > DU.TXT", status_line("DU.ST")}},
        output))
        << output;
    std::string tqb = read_file(c + "/TQB.BIN");
    EXPECT_EQ(read_status(c + "/RD.ST"), 0);
    EXPECT_EQ(read_file(c + "/RD.TXT"), "");
    ASSERT_EQ(tqb.size(), 32768U);
    EXPECT_EQ(tqb.substr(0, 3), rom_header(64));
    EXPECT_EQ(rom_byte_sum(tqb), 0U);

    temp_dir linux_folder;
    write_file(linux_folder.file("X.ROM"), image);
    program_run expected = linux_dulp(linux_folder.path(), "X.ROM");
    EXPECT_EQ(read_status(c + "/DU.ST"), expected.exit_status);
    EXPECT_EQ(read_file(c + "/DU.TXT"), dos_console(expected.out));
    EXPECT_TRUE(read_file(c + "/X.ROM") == read_file(linux_folder.file("X.ROM")));

    std::filesystem::remove(c + "/TQB.BIN");
    ASSERT_TRUE(
        run_dosbox({.folder = c, .commands = {"ROMDUMP.COM > RD.TXT", status_line("RD.ST")}, .machine = "cga"}, output))
        << output;
    EXPECT_EQ(read_status(c + "/RD.ST"), 0);
    EXPECT_EQ(read_file(c + "/RD.TXT"), "Invalid VBIOS!");
    EXPECT_EQ(read_file(c + "/TQB.BIN"), "");
}

}  // namespace
