// romchip run as a user runs it, in a temporary folder, over chip files the test lays out as a
// programmer reads them (an image padded, repeated, at an offset, behind a PCI image, split in
// halves, cut short, a system BIOS) and over the real dumps in ../shared/vbios-samples: what
// info says, the files extract, fill, split and join write, round trips through them, and the
// refusals, which leave no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fifo_reader.h"
#include "rom_images.h"
#include "romchip_command.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

namespace {

const std::string samples_folder = std::string(PROJECT_SOURCE_DIR) + "/../shared/vbios-samples";

std::string sample_path(const std::string& name)
{
    return std::string(samples_folder).append("/").append(name);
}

program_run romchip(const temp_dir& dir, const std::vector<std::string>& arguments, program_options options = {})
{
    return run_in(dir.path(), ROMCHIP_PROGRAM, arguments, std::move(options));
}

std::string erased(std::size_t bytes)
{
    return std::string(bytes, '\xFF');
}

std::string half(const std::string& file, std::size_t first)
{
    std::string out;
    for (std::size_t i = first; i < file.size(); i += 2) {
        out += file[i];
    }
    return out;
}

// The files that the tests run romchip on.
const std::string vga = sound_rom_image(48, 1);      // 24 KB
const std::string image32 = sound_rom_image(64, 2);  // 32 KB
const std::string image16 = sound_rom_image(32, 3);  // 16 KB
const std::string dump = vga + erased(8192);         // as read from a 27C256
std::string changed_image()
{
    std::string image = vga;
    image[0x100] = static_cast<char>(image[0x100] + 1);
    return image;
}
const std::string bad = changed_image();
const std::string noise = std::string(1, '\0') + random_bytes(4095, 9);

// A pair of halves that are one file: every byte twice.
std::string doubled(const std::string& bytes)
{
    std::string out;
    for (char byte : bytes) {
        out += std::string(2, byte);
    }
    return out;
}

void lay_out_files(const temp_dir& dir)
{
    write_file(dir.file("vga.rom"), vga);
    write_file(dir.file("dump.bin"), dump);
    write_file(dir.file("twice.bin"), image32 + image32);
    write_file(dir.file("offset.bin"), erased(8192) + image16 + erased(8192));
    write_file(dir.file("pci.bin"), pci_rom_image(60, 0x1234, 0x1111, 0, false, 4, 60) +
                                        pci_rom_image(256, 0x1234, 0x1111, 3, true, 5, 0) + erased(2048));
    write_file(dir.file("even.bin"), half(dump, 0));
    write_file(dir.file("odd.bin"), half(dump, 1));
    write_file(dir.file("short.rom"), image32.substr(0, 29040));
    // The PCI data structure gives 5 blocks where the header says 4.
    std::string pci_longer = pci_rom_image(4, 0x1234, 0x1111, 0, true, 6, 4);
    pci_longer[0x50] = 5;
    put_rom_correction_byte(pci_longer);
    write_file(dir.file("pcilen.rom"), pci_longer);
    write_file(dir.file("bios.bin"), random_bytes(65536 - 16, 8) + std::string("\xEA\x5B\xE0\x00\xF0", 5) + "01/04/27" +
                                         std::string("\x00\xFC\x00", 3));
    write_file(dir.file("bad.rom"), bad);
    write_file(dir.file("bad.bin"), bad + erased(8192));
    write_file(dir.file("noise.bin"), noise);
    write_file(dir.file("empty.bin"), "");
    write_file(dir.file("odd.len"), vga + "x");
    write_file(dir.file("half.bin"), half(dump, 0).substr(0, 8192));
    EXPECT_EQ(link(dir.file("vga.rom").c_str(), dir.file("hard.rom").c_str()), 0);
    EXPECT_EQ(symlink("vga.rom", dir.file("soft.rom").c_str()), 0);
    EXPECT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
}

struct run_case {
    std::vector<std::string> arguments;  // in the test's folder, which holds the files above
    std::string out;
    int status;
};

std::string command_of(const std::vector<std::string>& arguments)
{
    std::string command = "romchip";
    for (const std::string& a : arguments) {
        command += " " + a;
    }
    return command;
}

TEST(RomchipInfo, WhatEachFileHolds)
{
    const std::string fix = "To fix the image at 0x0000: romchip extract --at 0x0 bad.bin image.rom; dulp image.rom; "
                            "romchip fill --size 32768 image.rom fixed.bin\n";
    const run_case cases[] = {
        {{"info", "vga.rom"},
         "vga.rom: 24576 bytes\n0x0000: option ROM image of 48 blocks (24576 bytes), sums to 0\n",
         0},
        {{"info", "dump.bin"},
         "dump.bin: 32768 bytes\n0x0000: option ROM image of 48 blocks (24576 bytes), sums to 0\n"
         "0x6000: padding, 8192 bytes of FFh to the end of the file\n",
         0},
        {{"info", "twice.bin"},
         "twice.bin: 65536 bytes\n0x0000: option ROM image of 64 blocks (32768 bytes), sums to 0\n"
         "0x8000: option ROM image of 64 blocks (32768 bytes), sums to 0, a copy of the image at 0x0000\n"
         "The file is 2 copies of its first 32768 bytes\n",
         0},
        {{"info", "offset.bin"},
         "offset.bin: 32768 bytes\n0x0000: padding, 8192 bytes of FFh\n"
         "0x2000: option ROM image of 32 blocks (16384 bytes), sums to 0\n"
         "0x6000: padding, 8192 bytes of FFh to the end of the file\n",
         0},
        {{"info", "pci.bin"},
         "pci.bin: 163840 bytes\n"
         "0x0000: option ROM image of 60 blocks (30720 bytes), sums to 0, PCI 1234:1111, x86 code, more images follow\n"
         "0x7800: option ROM image of 256 blocks (131072 bytes), sums to 0, PCI 1234:1111, EFI code, the last image\n"
         "0x27800: padding, 2048 bytes of FFh to the end of the file\n",
         0},
        {{"info", "even.bin"},
         "even.bin: 16384 bytes\n0x0000: 12288 bytes of other data\n"
         "0x3000: padding, 4096 bytes of FFh to the end of the file\n"
         "It looks like the even half of a 16-bit card's pair: bytes 0, 2, 4, ... of an image of 48 blocks; romchip "
         "join even.bin <odd half> <out> gives the image\n",
         0},
        {{"info", "odd.bin"},
         "odd.bin: 16384 bytes\n0x0000: 12288 bytes of other data\n"
         "0x3000: padding, 4096 bytes of FFh to the end of the file\n"
         "It looks like the odd half of a 16-bit card's pair: bytes 1, 3, 5, ... of an image; romchip join <even "
         "half> odd.bin <out> gives the image\n",
         0},
        {{"info", "short.rom"},
         "short.rom: 29040 bytes\n0x0000: option ROM image of 64 blocks (32768 bytes), cut short: the file holds "
         "29040 of its bytes\n",
         0},
        {{"info", "pcilen.rom"},
         "pcilen.rom: 2048 bytes\n0x0000: option ROM image of 4 blocks (2048 bytes), sums to 0, PCI 1234:1111, x86 "
         "code, 5 blocks by its PCI data, the last image\n",
         0},
        {{"info", "bios.bin"},
         "bios.bin: 65536 bytes\n0x0000: 65536 bytes of other data\nIt is a system BIOS image: its last 16 bytes hold "
         "the processor's reset entry, a far jump to F000h\n",
         0},
        {{"info", "bad.bin"},
         "bad.bin: 32768 bytes\n0x0000: option ROM image of 48 blocks (24576 bytes), its bytes sum to 01h, not 0\n"
         "0x6000: padding, 8192 bytes of FFh to the end of the file\n" +
             fix,
         0},
        {{"info", "noise.bin"},
         "noise.bin: 4096 bytes\n0x0000: 4096 bytes of other data\nNo option ROM image in it\n",
         0},
        {{"info", "empty.bin"}, "empty.bin: 0 bytes\nNo option ROM image in it\n", 0},
    };
    temp_dir dir;
    lay_out_files(dir);
    for (const run_case& c : cases) {
        SCOPED_TRACE(command_of(c.arguments));
        program_run run = romchip(dir, c.arguments);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exit_status, c.status);
    }
}

// An image at an offset, or behind other bytes, is not the dump again when filled: info says
// so after the three steps.
TEST(RomchipInfo, TheFixOfAnImageAmongOtherBytesSaysWhatIsLeftOut)
{
    temp_dir dir;
    write_file(dir.file("at.bin"), erased(8192) + bad);
    program_run run = romchip(dir, {"info", "at.bin"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.out.find("To fix the image at 0x2000: romchip extract --at 0x2000 at.bin image.rom; dulp image.rom; "
                           "romchip fill --size 32768 image.rom fixed.bin\n(fixed.bin then holds the image and FFh "
                           "after it; the dump's other bytes are not in it)\n"),
              std::string::npos)
        << run.out;
}

// The three steps as info gives them make the dump sound again, and nothing else changes.
TEST(RomchipInfo, TheFixItGivesWorks)
{
    temp_dir dir;
    lay_out_files(dir);
    std::string fixed_image = bad;
    put_rom_correction_byte(fixed_image);
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"extract", "--at", "0x0", "bad.bin", "image.rom"},
          std::vector<std::string>{"fill", "--size", "32768", "image.rom", "fixed.bin"}}) {
        if (step[0] == "fill") {
            program_options options;
            options.working_dir = dir.path();
            ASSERT_EQ(run_program({DULP_PROGRAM, "image.rom"}, options).exit_status, 0);
        }
        ASSERT_EQ(romchip(dir, step).exit_status, 0) << command_of(step);
    }
    EXPECT_EQ(read_file(dir.file("fixed.bin")), fixed_image + erased(8192));
}

TEST(RomchipWrites, EachVerbsOutputAndWhatItSays)
{
    struct output_case {
        std::vector<std::string> arguments;
        std::string out;
        std::string file;  // the output's name
        std::string bytes;
    };
    const std::string pci = pci_rom_image(60, 0x1234, 0x1111, 0, false, 4, 60);
    const std::string efi = pci_rom_image(256, 0x1234, 0x1111, 3, true, 5, 0);
    const output_case cases[] = {
        {{"extract", "dump.bin", "out.rom"}, "out.rom: the image at 0x0000, 48 blocks (24576 bytes)\n", "out.rom", vga},
        {{"extract", "offset.bin", "out.rom"},
         "out.rom: the image at 0x2000, 32 blocks (16384 bytes)\n",
         "out.rom",
         image16},
        {{"extract", "--at", "0x7800", "pci.bin", "out.rom"},
         "out.rom: the image at 0x7800, 256 blocks (131072 bytes)\n",
         "out.rom",
         efi},
        {{"extract", "--at=30720", "pci.bin", "out.rom"},
         "out.rom: the image at 0x7800, 256 blocks (131072 bytes)\n",
         "out.rom",
         efi},
        {{"extract", "pci.bin", "out.rom"}, "out.rom: the image at 0x0000, 60 blocks (30720 bytes)\n", "out.rom", pci},
        {{"extract", "bad.bin", "out.rom"},
         "out.rom: the image at 0x0000, 48 blocks (24576 bytes)\nIts bytes sum to 01h, not 0: dulp out.rom fixes its "
         "last byte\n",
         "out.rom",
         bad},
        {{"fill", "--chip", "27C256", "vga.rom", "out.bin"},
         "out.bin: vga.rom (24576 bytes), then FFh to 32768 bytes for a 27C256\n",
         "out.bin",
         dump},
        {{"fill", "--chip", "27c256", "vga.rom", "out.bin"},
         "out.bin: vga.rom (24576 bytes), then FFh to 32768 bytes for a 27C256\n",
         "out.bin",
         dump},
        {{"fill", "--size", "32K", "vga.rom", "out.bin"},
         "out.bin: vga.rom (24576 bytes), then FFh to 32768 bytes\n",
         "out.bin",
         dump},
        {{"fill", "--size=0x6000", "vga.rom", "out.bin"},
         "out.bin: vga.rom (24576 bytes), then FFh to 24576 bytes\n",
         "out.bin",
         vga},
        {{"fill", "--copies", "--chip", "27C512", "vga.rom", "out.bin"},
         "out.bin: 2 copies of vga.rom (24576 bytes), each followed by FFh to 32768 bytes, 65536 in all for a "
         "27C512\n",
         "out.bin",
         dump + dump},
        {{"fill", "--chip", "27C010", "--copies", "dump.bin", "out.bin"},
         "out.bin: 4 copies of dump.bin (32768 bytes), each followed by FFh to 32768 bytes, 131072 in all for a "
         "27C010\n",
         "out.bin",
         dump + dump + dump + dump},
        // Not an image at its start: a half, a system BIOS.
        {{"fill", "--chip", "27128", "--copies", "half.bin", "out.bin"},
         "out.bin: 2 copies of half.bin (8192 bytes), each followed by FFh to 8192 bytes, 16384 in all for a "
         "27128\nhalf.bin does not begin with an option ROM header: it goes into the chip as it is\n",
         "out.bin",
         half(dump, 0).substr(0, 8192) + half(dump, 0).substr(0, 8192)},
        {{"split", "dump.bin", "e.bin", "o.bin"},
         "dump.bin: 32768 bytes: the even bytes in e.bin, the odd bytes in o.bin, 16384 bytes each\n",
         "o.bin",
         half(dump, 1)},
        {{"join", "even.bin", "odd.bin", "out.bin"},
         "out.bin: 32768 bytes: even.bin at the even offsets, odd.bin at "
         "the odd ones\n",
         "out.bin",
         dump},
        {{"join", "noise.bin", "noise.bin", "out.bin"},
         "out.bin: 8192 bytes: noise.bin at the even offsets, noise.bin at the odd ones\nNeither half begins with 55h "
         "or AAh, so their order could not be checked\n",
         "out.bin",
         doubled(noise)},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(command_of(c.arguments));
        temp_dir dir;
        lay_out_files(dir);
        program_run run = romchip(dir, c.arguments);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_TRUE(read_file(dir.file(c.file)) == c.bytes) << "the bytes of " << c.file;
        if (c.arguments[0] == "split") {
            EXPECT_TRUE(read_file(dir.file("e.bin")) == half(dump, 0));
        }
    }
}

TEST(RomchipFill, ListsTheChips)
{
    temp_dir dir;
    program_run run = romchip(dir, {"fill", "--list"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out.rfind("Chips for --chip, and their sizes:\n"
                            "  2716        2048 bytes    2 KB  UV EPROM\n",
                            0),
              0U)
        << run.out;
    for (const char* row :
         {"  27C256     32768 bytes   32 KB  UV EPROM\n", "  28C64       8192 bytes    8 KB  EEPROM\n",
          "  39SF040   524288 bytes  512 KB  flash\n"}) {
        EXPECT_NE(run.out.find(row), std::string::npos) << row;
    }
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 23);
}

TEST(RomchipRefusals, EachWithItsMessageAndStatusAndNoFile)
{
    const std::string usage = "Usage: romchip info <file>\n"
                              "       romchip extract [--at OFFSET] <dump> <out.rom>\n"
                              "       romchip fill [--chip NAME | --size BYTES] [--copies] [--list] <in.rom> "
                              "<out.bin>\n"
                              "       romchip split <in> <even.bin> <odd.bin>\n"
                              "       romchip join <even.bin> <odd.bin> <out>\n";
    const std::string size_hint = ": give the size in bytes, up to 16 MB, as 32768, 0x8000 or 32K\n";
    const run_case cases[] = {
        // The command line.
        {{}, "romchip: the verb is missing: info, extract, fill, split or join\n" + usage, romchip_usage},
        {{"burn", "vga.rom"},
         "romchip: burn is not a verb: info, extract, fill, split or join\n" + usage,
         romchip_usage},
        {{"info"}, "romchip: info takes <file>: 0 names given\n" + usage, romchip_usage},
        {{"join", "even.bin", "odd.bin"},
         "romchip: join takes <even.bin> <odd.bin> <out>: 2 names given\n" + usage,
         romchip_usage},
        {{"extract", "dump.bin", "a", "b"},
         "romchip: extract takes <dump> <out.rom>: b is one name too many\n" + usage,
         romchip_usage},
        {{"fill", "vga.rom", "out.bin"},
         "romchip: fill needs --chip NAME or --size BYTES, or --list alone\n" + usage,
         romchip_usage},
        {{"fill", "--chip", "27C256", "vga.rom"},
         "romchip: fill takes <in.rom> <out.bin>: 1 name given\n" + usage,
         romchip_usage},
        {{"fill", "--chip", "27C256", "--size", "32768", "vga.rom", "out.bin"},
         "romchip: --chip and --size cannot both be given\n" + usage,
         romchip_usage},
        {{"fill", "--list", "--chip", "27C256"}, "romchip: --list takes nothing else\n" + usage, romchip_usage},
        {{"fill", "--chip", "27C257", "vga.rom", "out.bin"},
         "romchip: 27C257 is not a chip romchip knows: 2716, 27C16, 2732, 27C32, 2764, 27C64, 28C64, 27128, 27C128, "
         "27256, 27C256, 28C256, 27512, 27C512, 27C010, 29F010, 39SF010, 27C020, 39SF020, 27C040, 29F040 or 39SF040\n" +
             usage,
         romchip_usage},
        {{"fill", "--size", "32KB", "vga.rom", "out.bin"}, "romchip: --size 32KB" + size_hint + usage, romchip_usage},
        {{"fill", "--size", "0", "vga.rom", "out.bin"}, "romchip: --size 0" + size_hint + usage, romchip_usage},
        {{"fill", "--size", "-1", "vga.rom", "out.bin"}, "romchip: --size -1" + size_hint + usage, romchip_usage},
        {{"fill", "--size", "16385K", "vga.rom", "out.bin"},
         "romchip: --size 16385K" + size_hint + usage,
         romchip_usage},
        {{"extract", "--at", "0x", "dump.bin", "out.rom"},
         "romchip: --at 0x: give the offset in bytes, as 8192 or 0x2000\n" + usage,
         romchip_usage},
        {{"extract", "--at", "2000h", "dump.bin", "out.rom"},
         "romchip: --at 2000h: give the offset in bytes, as 8192 or 0x2000\n" + usage,
         romchip_usage},
        {{"info", "--at", "0", "dump.bin"}, "romchip: --at is for extract\n" + usage, romchip_usage},
        {{"split", "--copies", "dump.bin", "e", "o"}, "romchip: --copies is for fill\n" + usage, romchip_usage},
        {{"fill", "--copies=2", "--chip", "27C512", "vga.rom", "out.bin"},
         "romchip: --copies takes no value\n" + usage,
         romchip_usage},
        {{"info", "--verbose", "dump.bin"}, "romchip: --verbose is not an option\n" + usage, romchip_usage},
        // The inputs.
        {{"info", "missing.bin"}, "Cannot read missing.bin: No such file or directory\n", romchip_cannot_read},
        {{"info", "folder"}, "Cannot read folder: not a regular file\n", romchip_cannot_read},
        {{"extract", "/dev/zero", "out.rom"}, "Cannot read /dev/zero: not a regular file\n", romchip_cannot_read},
        {{"join", "even.bin", "missing.bin", "out.bin"},
         "Cannot read missing.bin: No such file or directory\n",
         romchip_cannot_read},
        // extract
        {{"extract", "noise.bin", "out.rom"},
         "noise.bin holds no option ROM image: no 55 AA and a length at a 512-byte boundary\n",
         romchip_no_image},
        {{"extract", "even.bin", "out.rom"},
         "even.bin holds no option ROM image: no 55 AA and a length at a 512-byte boundary\nIt looks like one half of "
         "a 16-bit card's pair: join the two halves first (romchip join)\n",
         romchip_no_image},
        {{"extract", "--at", "0x1000", "offset.bin", "out.rom"},
         "offset.bin has no option ROM header at 0x1000\n",
         romchip_no_image},
        {{"extract", "--at", "32768", "offset.bin", "out.rom"},
         "offset.bin has no option ROM header at 0x8000\n",
         romchip_no_image},
        {{"extract", "short.rom", "out.rom"},
         "short.rom: the image at 0x0000 is cut short: its header says 32768 bytes, the file holds 29040 of them\n",
         romchip_cut_short},
        // fill
        {{"fill", "--chip", "2716", "empty.bin", "out.bin"},
         "empty.bin is empty: nothing to put into a chip\n",
         romchip_no_image},
        {{"fill", "--chip", "27C256", "short.rom", "out.bin"},
         "short.rom: the image at 0x0000 is cut short: its header says 32768 bytes, the file holds 29040 of them\n",
         romchip_cut_short},
        {{"fill", "--chip", "27C256", "bad.rom", "out.bin"},
         "bad.rom: its bytes sum to 01h, not 0, so a BIOS would not run it: dulp bad.rom fixes its last byte\n",
         romchip_bad_sum},
        {{"fill", "--chip", "27C128", "vga.rom", "out.bin"},
         "vga.rom: its 24576 bytes do not fit in 16384\n",
         romchip_too_large},
        {{"fill", "--size", "24575", "vga.rom", "out.bin"},
         "vga.rom: its 24576 bytes do not fit in 24575\n",
         romchip_too_large},
        {{"fill", "--size", "49152", "--copies", "vga.rom", "out.bin"},
         "romchip: copies of 32768 bytes do not fill 49152 bytes evenly\n",
         romchip_uneven_copies},
        // split, join
        {{"split", "odd.len", "e.bin", "o.bin"},
         "odd.len holds an odd number of bytes (24577): it is not a 16-bit card's pair\n",
         romchip_odd_length},
        {{"split", "empty.bin", "e.bin", "o.bin"},
         "empty.bin is empty: nothing to put into a chip\n",
         romchip_no_image},
        {{"join", "even.bin", "half.bin", "out.bin"},
         "even.bin and half.bin differ in length (16384 and 8192 bytes): not the two halves of one pair\n",
         romchip_unequal_halves},
        {{"join", "odd.bin", "even.bin", "out.bin"},
         "odd.bin begins with AAh and even.bin with 55h: the odd half is given first. In order: romchip join even.bin "
         "odd.bin out.bin\n",
         romchip_wrong_order},
        // The outputs.
        {{"extract", "dump.bin", "dump.bin"},
         "The output file dump.bin is the input dump.bin itself\n",
         romchip_same_file},
        {{"fill", "--chip", "27C256", "vga.rom", "hard.rom"},
         "The output file hard.rom is the input vga.rom itself\n",
         romchip_same_file},
        {{"fill", "--chip", "27C256", "soft.rom", "vga.rom"},
         "The output file vga.rom is the input soft.rom itself\n",
         romchip_same_file},
        {{"split", "dump.bin", "e.bin", "dump.bin"},
         "The output file dump.bin is the input dump.bin itself\n",
         romchip_same_file},
        {{"split", "dump.bin", "e.bin", "e.bin"}, "The two outputs e.bin and e.bin are one file\n", romchip_same_file},
        {{"split", "dump.bin", "e.bin", "./e.bin"},
         "The two outputs e.bin and ./e.bin are one file\n",
         romchip_same_file},
        {{"join", "even.bin", "odd.bin", "odd.bin"},
         "The output file odd.bin is the input odd.bin itself\n",
         romchip_same_file},
        {{"join", "even.bin", "odd.bin", "even.bin"},
         "The output file even.bin is the input even.bin itself\n",
         romchip_same_file},
        {{"extract", "dump.bin", "/dev/stdout"},
         "Cannot create /dev/stdout: it is standard output\n",
         romchip_cannot_create},
        {{"fill", "--chip", "27C256", "vga.rom", "folder"},
         "Cannot create folder: Is a directory\n",
         romchip_cannot_create},
        {{"split", "dump.bin", "e.bin", "folder"}, "Cannot create folder: Is a directory\n", romchip_cannot_create},
        {{"split", "dump.bin", "e.bin", "missing/o.bin"},
         "Cannot create missing/o.bin: No such file or directory\n",
         romchip_cannot_create},
        // A write that fails shows at the close at the latest.
        {{"extract", "dump.bin", "/dev/full"}, "Cannot write /dev/full\n", romchip_write_failed},
        {{"fill", "--chip", "27C512", "vga.rom", "/dev/full"}, "Cannot write /dev/full\n", romchip_write_failed},
        {{"join", "even.bin", "odd.bin", "/dev/full"}, "Cannot write /dev/full\n", romchip_write_failed},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(command_of(c.arguments));
        temp_dir dir;
        lay_out_files(dir);
        std::vector<std::string> before = folder_entries(dir.path());
        std::string vga_before = read_file(dir.file("vga.rom"));
        std::string dump_before = read_file(dir.file("dump.bin"));
        program_run run = romchip(dir, c.arguments);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(folder_entries(dir.path()), before);
        EXPECT_TRUE(read_file(dir.file("vga.rom")) == vga_before);
        EXPECT_TRUE(read_file(dir.file("dump.bin")) == dump_before);
    }
}

// The outputs given as the shell gives them: standard output itself (`> out.bin`), a FIFO that
// a reader opens late or leaves early, /dev/null.
TEST(RomchipWrites, StandardOutputFifosAndDevices)
{
    temp_dir dir;
    lay_out_files(dir);
    program_options to_file;
    to_file.stdout_file = dir.file("out.bin");
    program_run into_itself = romchip(dir, {"fill", "--chip", "27C256", "vga.rom", "out.bin"}, to_file);
    EXPECT_EQ(into_itself.exit_status, romchip_cannot_create);
    EXPECT_EQ(read_file(dir.file("out.bin")), "Cannot create out.bin: it is standard output\n");

    const struct {
        int open_after_ms;
        long stop_after;
        int status;
    } readers[] = {{0, -1, romchip_ok}, {300, -1, romchip_ok}, {0, 100, romchip_write_failed}};
    for (const auto& r : readers) {
        SCOPED_TRACE(std::to_string(r.open_after_ms) + " ms late, stops after " + std::to_string(r.stop_after));
        fifo_reader reader(dir.file("fifo"), {.open_after_ms = r.open_after_ms, .stop_after = r.stop_after});
        program_options options;
        options.time_limit_seconds = 20;
        program_run run = romchip(dir, {"fill", "--chip", "27C512", "vga.rom", "fifo"}, options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, r.status);
        EXPECT_TRUE(reader.bytes() == (r.stop_after < 0 ? vga + erased(65536 - 24576) : vga.substr(0, 100)));
    }
    program_run discarded = romchip(dir, {"split", "dump.bin", "/dev/null", "/dev/null"});
    EXPECT_EQ(discarded.exit_status, romchip_same_file) << "one file, even a device";
    program_run one_discarded = romchip(dir, {"split", "dump.bin", "e.bin", "/dev/null"});
    EXPECT_EQ(one_discarded.exit_status, 0);
    EXPECT_TRUE(read_file(dir.file("e.bin")) == half(dump, 0));
}

// Round trips: split then join gives the input, fill then extract gives the image, over made
// images of many lengths and the real dumps.
TEST(RomchipRoundTrips, SplitJoinAndFillExtract)
{
    temp_dir dir;
    std::vector<std::string> inputs = {dump, image32 + image32, sound_rom_image(1, 11), sound_rom_image(255, 12)};
    DIR* d = opendir(samples_folder.c_str());
    for (const dirent* e = d != nullptr ? readdir(d) : nullptr; e != nullptr; e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && name != "index.md") {
            inputs.push_back(read_file(sample_path(name)));
        }
    }
    if (d != nullptr) {
        closedir(d);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& input = inputs[i];
        SCOPED_TRACE("input " + std::to_string(i) + ", " + std::to_string(input.size()) + " bytes");
        write_file(dir.file("in.bin"), input);
        ASSERT_EQ(romchip(dir, {"split", "in.bin", "e.bin", "o.bin"}).exit_status, 0);
        ASSERT_EQ(romchip(dir, {"join", "e.bin", "o.bin", "again.bin"}).exit_status, 0);
        EXPECT_TRUE(read_file(dir.file("again.bin")) == input);
        // The first image of a dump, filled to the dump's size, is the dump where it held
        // nothing else.
        program_run extracted = romchip(dir, {"extract", "in.bin", "image.rom"});
        if (extracted.exit_status != 0) {
            continue;
        }
        std::string image = read_file(dir.file("image.rom"));
        if (rom_byte_sum(image) != 0 || input.rfind(image, 0) != 0) {
            continue;  // not at the start, or a BIOS would not run it: fill refuses it
        }
        ASSERT_EQ(romchip(dir, {"fill", "--size", std::to_string(input.size()), "image.rom", "filled.bin"}).exit_status,
                  0);
        EXPECT_TRUE(read_file(dir.file("filled.bin")) == image + erased(input.size() - image.size()));
        ASSERT_EQ(romchip(dir, {"extract", "filled.bin", "back.rom"}).exit_status, 0);
        EXPECT_TRUE(read_file(dir.file("back.rom")) == image);
    }
}

// Every real dump: info reads it, says its length first and ends with status 0.
TEST(RomchipInfo, EveryRealDump)
{
    DIR* d = opendir(samples_folder.c_str());
    if (d == nullptr) {
        GTEST_SKIP() << "skipped: no " << samples_folder;
    }
    temp_dir dir;
    long described = 0;
    for (const dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == "index.md") {
            continue;
        }
        SCOPED_TRACE(name);
        std::string path = sample_path(name);
        program_run run = romchip(dir, {"info", path});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.out.rfind(path + ": " + std::to_string(read_file(path).size()) + " bytes\n", 0), 0U);
        ++described;
    }
    closedir(d);
    EXPECT_GT(described, 0);
}

}  // namespace
