// vbiosfont run as a user runs it, in a temporary folder: what find says, the picture show
// draws (read back with libpng), the console font get writes (read back by the font reader and
// by kbd's psfgettable), the image put writes (every byte but the tables' and the last one as
// it was, later images too), and the refusals, which leave no file behind.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "font_file.h"
#include "font_picture.h"
#include "font_tables.h"
#include "chip_dump.h"
#include "codepage_expectation.h"
#include "rom_images.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "seabios_images.h"
#include "synthetic_bios.h"
#include "temp_dir.h"
#include "vbios_pack.h"
#include "vbiosfont_command.h"

namespace {

const std::string stdvga = "/usr/share/seabios/vgabios-stdvga.bin";
const std::string fonts_folder = "/usr/share/consolefonts/";
font_glyphs font;

program_run vbiosfont(const temp_dir& dir, const std::vector<std::string>& arguments)
{
    return run_in(dir.path(), VBIOSFONT_PROGRAM, arguments);
}

std::string glyphs_of(const std::string& path)
{
    EXPECT_EQ(read_font_file(path.c_str(), font), font_status::ok) << path;
    return {reinterpret_cast<const char*>(font.bytes), static_cast<std::size_t>(256 * font.height)};
}

TEST(VbiosfontFind, SaysWhereEachTableIsAndHowItWasFound)
{
    temp_dir dir;
    program_run run = vbiosfont(dir, {"find", stdvga});
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    EXPECT_EQ(run.out, stdvga + ": option ROM image of 78 blocks (39936 bytes), PCI 1234:1111\n"
                                "8x8 at 0x91C0: 256 glyphs, 6 code references, and its upper half at 0x95C0; "
                                "shapes of code page 437\n"
                                "8x14 at 0x83C0: 256 glyphs, 5 code references; shapes of code page 437\n"
                                "8x16 at 0x73C0: 256 glyphs, 6 code references; shapes of code page 437\n"
                                "9x14 at 0x73B1: an empty list of alternate glyphs, 1 code reference\n"
                                "9x16 at 0x73B0: an empty list of alternate glyphs, 1 code reference\n"
                                "The flag at 0x99D0 that says the init has run is clear: the image as flashed\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(folder_entries(dir.path()).empty());

    // Every image of the package: its three tables' lines, in this form.
    for (const seabios_image& image : seabios_images()) {
        program_run each = vbiosfont(dir, {"find", seabios_path(image)});
        EXPECT_EQ(each.exit_status, vbiosfont_ok);
        char lines[200];
        static_cast<void>(std::snprintf(lines, sizeof lines, "\n8x8 at 0x%04lX: 256 glyphs, ", image.table_8));
        EXPECT_NE(each.out.find(lines), std::string::npos) << each.out;
        static_cast<void>(std::snprintf(lines, sizeof lines, "\n8x14 at 0x%04lX: 256 glyphs, ", image.table_14));
        EXPECT_NE(each.out.find(lines), std::string::npos) << each.out;
        static_cast<void>(std::snprintf(lines, sizeof lines, "\n8x16 at 0x%04lX: 256 glyphs, ", image.table_16));
        EXPECT_NE(each.out.find(lines), std::string::npos) << each.out;
    }
}

TEST(VbiosfontFind, TablesByHandAndWhatElseItNotices)
{
    temp_dir dir;
    // The synthetic BIOS with its table's loads gone: nothing is found, until given by hand.
    synthetic_bios bios;
    bios.put_word(synthetic_bios::loads_16[1], 0x7777);
    std::string plain = bios.file();
    put_rom_correction_byte(plain);
    write_file(dir.file("bios.rom"), plain);
    program_run run = vbiosfont(dir, {"find", "--at", "8x16=0x4000", "bios.rom"});
    EXPECT_EQ(run.exit_status, vbiosfont_ok) << run.out;
    EXPECT_NE(run.out.find("\n8x16 at 0x4000: 256 glyphs, given by hand; not the shapes of code page 437, order "
                           "unknown\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n9x14 at 0x2E00: a list of 3 alternate glyphs, each its code's glyph drawn for 9 dots, "
                           "1 code reference, right after the 8x14 table\n"),
              std::string::npos)
        << run.out;

    // A copy whose flag is set, whose bytes do not sum to 0, with further images after it.
    std::string copy = read_file(stdvga);
    copy[0x99D0] = 1;
    copy[0x1000] = static_cast<char>(copy[0x1000] + 0x20);
    copy += std::string(1024, 'x');
    write_file(dir.file("copy.rom"), copy);
    run = vbiosfont(dir, {"find", "copy.rom"});
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    EXPECT_NE(run.out.find("copy.rom: option ROM image of 78 blocks (39936 bytes), PCI 1234:1111, and 1024 bytes "
                           "after it\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nThe flag at 0x99D0 that says the init has run is set: a copy taken after the BIOS "
                           "ran, which would not initialise again. Start from the vendor's file, or the ROM as read "
                           "from the card's chip\nIts bytes sum to 21h, not 0: a BIOS does not run it as it is\n"),
              std::string::npos)
        << run.out;
}

struct refusal {
    std::vector<std::string> arguments;  // in the test's folder, which holds the files below
    std::string out;
    int status;
};

// The files the refusals are tried on.
void lay_out_files(const temp_dir& dir)
{
    std::string image = read_file(stdvga);
    write_file(dir.file("vga.rom"), image);
    write_file(dir.file("text.rom"), "not a ROM at all\n");
    write_file(dir.file("short.rom"), image.substr(0, 20000));
    std::string after = image;
    after[0x99D0] = 1;  // as the BIOS leaves it in its shadow copy, the sum corrected
    after[0x99D1] = static_cast<char>(0xFF);
    write_file(dir.file("after.rom"), after);
    std::string changed = image;
    changed[0x5000] = static_cast<char>(changed[0x5000] + 1);
    write_file(dir.file("changed.rom"), changed);
    write_file(dir.file("raw.font"), std::string(1000, '\x18'));
    write_file(dir.file("raw16.font"), std::string(4096, '\x18'));
    // The PCI data structure says 77 blocks where the header says 78; the sum made right.
    std::string pci = image;
    pci[0x99DC + 0x10] = 77;
    put_rom_correction_byte(pci);
    write_file(dir.file("pci.rom"), pci);
    // The image packed as pack packs it, and an EFI image where pack needs x86 code.
    std::string packed(2 * image.size(), '\0');
    vbios_pack_result made =
        pack_vbios(reinterpret_cast<const unsigned char*>(image.data()), static_cast<long>(image.size()), false,
                   reinterpret_cast<unsigned char*>(packed.data()), static_cast<long>(packed.size()));
    EXPECT_EQ(made.status, vbios_pack_status::ok);
    write_file(dir.file("packed.rom"), packed.substr(0, static_cast<std::size_t>(made.output_bytes)));
    std::string efi = image;
    efi[0x99DC + 0x14] = 3;
    put_rom_correction_byte(efi);
    write_file(dir.file("efi.rom"), efi);
    // One block of noise that packing cannot make smaller.
    std::string noise = rom_header(1) + random_bytes(509, 9);
    put_rom_correction_byte(noise);
    write_file(dir.file("noise.rom"), noise);
    write_file(dir.file("my.psf.gz"), read_file(fonts_folder + "Lat15-VGA14.psf.gz"));
    // The 8086 BIOS with a second 8x16 table that the code loads, and with one load of its
    // 8x16 table gone, so that the table is only likely.
    synthetic_bios two;
    std::memcpy(two.bytes.data() + 0x6000, two.bytes.data() + synthetic_bios::at_16, 4096);
    two.put_load(0x1021, 0x6000);
    two.put_load(0x1031, 0x6000);
    std::string two_file = two.file();
    put_rom_correction_byte(two_file);
    write_file(dir.file("two16.rom"), two_file);
    // An image whose init turned its entry into RETF, as some BIOSes leave their shadow; and one
    // with data after it in the file, as a 48-block BIOS in a 32 KB part keeps its code there.
    std::string returns = image;
    returns[3] = '\xCB';
    put_rom_correction_byte(returns);
    write_file(dir.file("returns.rom"), returns);
    write_file(dir.file("data_after.rom"), image + random_bytes(1024, 3));
    synthetic_bios once;
    once.put_word(synthetic_bios::loads_16[1], 0x7777);
    std::string once_file = once.file();
    put_rom_correction_byte(once_file);
    write_file(dir.file("once16.rom"), once_file);
    EXPECT_EQ(link(dir.file("vga.rom").c_str(), dir.file("hard.rom").c_str()), 0);
    EXPECT_EQ(symlink("vga.rom", dir.file("soft.rom").c_str()), 0);
    EXPECT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
}

TEST(VbiosfontRefusals, EachWithItsMessageAndStatusAndNoFile)
{
    const std::string f16 = fonts_folder + "Lat15-VGA16.psf.gz";
    const std::string f14 = fonts_folder + "Lat15-VGA14.psf.gz";
    const std::string pxe = "/usr/lib/ipxe/qemu/pxe-e1000.rom";
    const std::string usage =
        "Usage: vbiosfont find [--at 8xH=0xOFF]... <image>\n"
        "       vbiosfont show [--at 8xH=0xOFF]... <image> <picture.png>\n"
        "       vbiosfont get [--at 8xH=0xOFF]... [--codepage CP] [--raw | --png] <image> <H> "
        "<font.psf>\n"
        "       vbiosfont put [--at 8xH=0xOFF]... [--codepage CP] [--font-codepage CP] [--size N] "
        "[--fill-from FONT] [--missing] <image> <out> <font>...\n"
        "       vbiosfont pack [--fast] <image> <out>\n"
        "       vbiosfont unpack <packed> <out>\n";
    const std::string pages =
        "437, 737, 775, 808, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865, 866, 869, 874, 1125, "
        "koi8-r, koi8-u, mik, mazovia, kamenicky or font";
    const std::string packed_said = "packed.rom is a packed video BIOS (vbiosfont pack made it, with unpack_small): "
                                    "its font tables lie inside the packed stream. Unpack it first: vbiosfont unpack "
                                    "packed.rom <out>\n";
    auto bad_at = [&usage](const std::string& given) {
        return "vbiosfont: --at " + given +
               ": give a table as 8xH=0xOFF, H from 1 to 32, or a 9-dot list as 9x14=0xOFF or 9x16=0xOFF, for "
               "example --at 8x16=0x73C0\n" +
               usage;
    };
    const std::vector<refusal> cases = {
        // What is wrong with the command line, on its own line before the usage.
        {{}, "vbiosfont: the verb is missing: find, show, get, put, pack or unpack\n" + usage, vbiosfont_usage},
        {{"look", "vga.rom"},
         "vbiosfont: look is not a verb: find, show, get, put, pack or unpack\n" + usage,
         vbiosfont_usage},
        {{"find", "vga.rom", "out"},
         "vbiosfont: find takes <image>: out is one name too many\n" + usage,
         vbiosfont_usage},
        {{"put", "vga.rom", "out.rom"},
         "vbiosfont: put takes <image> <out> <font>...: 2 names given\n" + usage,
         vbiosfont_usage},
        {{"put", "vga.rom", "out.rom", f16, f16, f16, f16, f16, f16, f16, f16, f16},
         "vbiosfont: put takes <image> <out> <font>...: " + f16 + " is one name too many\n" + usage,
         vbiosfont_usage},
        {{"get", "vga.rom", "sixteen", "out.psf"},
         "vbiosfont: sixteen is not a table's height: give H or 8xH, H from 1 to 32, or 9x14 or 9x16\n" + usage,
         vbiosfont_usage},
        // The names in the wrong order: the height is not the second.
        {{"get", "vga.rom", "out.psf", "16"},
         "vbiosfont: out.psf is not a table's height: give H or 8xH, H from 1 to 32, or 9x14 or 9x16\n" + usage,
         vbiosfont_usage},
        {{"get", "vga.rom", " 16", "out.psf"},
         "vbiosfont:  16 is not a table's height: give H or 8xH, H from 1 to 32, or 9x14 or 9x16\n" + usage,
         vbiosfont_usage},
        {{"get", "vga.rom", "+16", "out.psf"},
         "vbiosfont: +16 is not a table's height: give H or 8xH, H from 1 to 32, or 9x14 or 9x16\n" + usage,
         vbiosfont_usage},
        {{"find", "--at"}, "vbiosfont: --at needs a table after it\n" + usage, vbiosfont_usage},
        {{"find", "--codepage", "866", "vga.rom"},
         "vbiosfont: --codepage is for get and put\n" + usage,
         vbiosfont_usage},
        {{"--codepage=866", "show", "vga.rom", "out.png"},
         "vbiosfont: --codepage is for get and put\n" + usage,
         vbiosfont_usage},
        {{"put", "--codepage"},
         "vbiosfont: --codepage needs a code page after it: " + pages + "\n" + usage,
         vbiosfont_usage},
        {{"put", "--codepage", "8666", "vga.rom", "out.rom", f16},
         "vbiosfont: 8666 is not a code page vbiosfont knows: " + pages + "\n" + usage,
         vbiosfont_usage},
        {{"put", "vga.rom", "out.rom", f16, "--codepage=8666"},
         "vbiosfont: 8666 is not a code page vbiosfont knows: " + pages + "\n" + usage,
         vbiosfont_usage},
        {{"get", "--codepage", "866", "--at", "8x12=0x1000", "--codepage", "437", "vga.rom", "12", "out.psf"},
         "vbiosfont: --codepage is given twice\n" + usage,
         vbiosfont_usage},
        {{"find", "vga.rom", "--fst"}, "vbiosfont: --fst is not an option\n" + usage, vbiosfont_usage},
        {{"pack", "--fast=1", "vga.rom", "out.rom"}, "vbiosfont: --fast takes no value\n" + usage, vbiosfont_usage},
        // A font without a Unicode table cannot be laid out for a code page.
        {{"put", "--codepage", "866", "vga.rom", "out.rom", "raw16.font"},
         "raw16.font: the font has no Unicode table, so its glyphs cannot be laid out for code page 866; without "
         "--codepage they keep their own order\n",
         vbiosfont_bad_font},
        // Numbers are digits and nothing else: no sign, no space, no second 0x.
        {{"find", "--at", "9x12=0x100", "vga.rom"}, bad_at("9x12=0x100"), vbiosfont_usage},
        {{"find", "--at", "8x16=0xZZ", "vga.rom"}, bad_at("8x16=0xZZ"), vbiosfont_usage},
        {{"find", "--at", "8x16=0x0x10", "vga.rom"}, bad_at("8x16=0x0x10"), vbiosfont_usage},
        {{"find", "--at", "8x 16=10", "vga.rom"}, bad_at("8x 16=10"), vbiosfont_usage},
        {{"find", "--at", "8x16= 10", "vga.rom"}, bad_at("8x16= 10"), vbiosfont_usage},
        {{"find", "--at", "8x+16=10", "vga.rom"}, bad_at("8x+16=10"), vbiosfont_usage},
        {{"find", "--at", "8x16=-10", "vga.rom"}, bad_at("8x16=-10"), vbiosfont_usage},
        {{"find", "--at", "8x16=0x", "vga.rom"}, bad_at("8x16=0x"), vbiosfont_usage},
        {{"find", "--at", "8x33=0x10", "vga.rom"}, bad_at("8x33=0x10"), vbiosfont_usage},
        // A table or list given by hand never covers the ROM's own structures, another table or
        // list, or what lies past the image or past FFFFh.
        {{"find", "--at", "8x16=0x9000", "vga.rom"},
         "vbiosfont: --at 8x16=0x9000: it does not lie within the image's 39936 bytes\n",
         vbiosfont_bad_place},
        {{"find", "--at", "8x8=0xFC00", pxe},
         "vbiosfont: --at 8x8=0xFC00: it runs past FFFFh, where no 16-bit offset reaches\n",
         vbiosfont_bad_place},
        {{"put", "--at", "8x16=0", "vga.rom", "out.rom", f16},
         "vbiosfont: --at 8x16=0: it would cover the ROM header (55 AA and the block count)\n",
         vbiosfont_bad_place},
        {{"put", "--at", "8x8=3", "vga.rom", "out.rom", f16},
         "vbiosfont: --at 8x8=3: it would cover the init entry at offset 3\n",
         vbiosfont_bad_place},
        {{"put", "--at", "8x8=0x10", "vga.rom", "out.rom", f16},
         "vbiosfont: --at 8x8=0x10: it would cover the PCI data pointer, the PCI data structure or its list of "
         "devices\n",
         vbiosfont_bad_place},
        {{"put", "--at", "8x16=0x89D4", "vga.rom", "out.rom", f16},
         "vbiosfont: --at 8x16=0x89D4: it would cover the flag that says the init has run\n",
         vbiosfont_bad_place},
        {{"put", "--at", "8x16=0x8000", "vga.rom", "out.rom", f16},
         "vbiosfont: --at 8x16=0x8000: it would cover another font table\n",
         vbiosfont_bad_place},
        {{"put", "--at", "8x16=0x73A0", "vga.rom", "out.rom", f16},
         "vbiosfont: --at 8x16=0x73A0: it would cover a 9-dot list\n",
         vbiosfont_bad_place},
        {{"put", "--at", "9x16=0x73C8", "vga.rom", "out.rom", f16},
         "vbiosfont: --at 9x16=0x73C8: it would cover another font table\n",
         vbiosfont_bad_place},
        {{"put", "returns.rom", "out.rom", f16},
         "returns.rom: its init entry at offset 3 returns at once (CBh): a copy taken after the BIOS ran, whose init "
         "turned itself off, or no video BIOS. Start from the vendor's file, or the ROM as read from the card's "
         "chip\n",
         vbiosfont_not_as_flashed},
        {{"pack", "data_after.rom", "out.rom"},
         "data_after.rom: the 1024 bytes after the image (from 0x9C00) hold data from 0x9C00 on, neither a later "
         "image nor a chip's padding: the BIOS's code may read them where they lie, which the packed image would "
         "move. Pack the image alone if nothing reaches them (romchip extract)\n",
         vbiosfont_cannot_pack},
        // put writes no table the search is unsure of.
        {{"put", "two16.rom", "out.rom", f16},
         "two16.rom has two 8x16 tables, at 0x4000 and 0x6000: give the one to write with --at 8x16=0xOFF\n",
         vbiosfont_unsure},
        {{"put", "once16.rom", "out.rom", f16},
         "once16.rom: the 8x16 table at 0x4000 is only likely, as nothing in the BIOS points at it: give it with --at "
         "8x16=0x4000 to write it\n",
         vbiosfont_unsure},
        {{"find", "--at", "9x14=0x1F0", "noise.rom"},
         "vbiosfont: --at 9x14=0x1F0: no list of entries ended by a 00h code begins there\n",
         vbiosfont_bad_place},
        {{"find", "missing.rom"}, "Cannot read missing.rom: No such file or directory\n", vbiosfont_cannot_read},
        {{"find", "folder"}, "Cannot read folder: not a regular file\n", vbiosfont_cannot_read},
        {{"find", "text.rom"},
         "text.rom is not an option ROM image: it does not begin with 55 AA and a block count of 1 to 255\n",
         vbiosfont_not_a_rom},
        {{"put", "short.rom", "out.rom", f16},
         "short.rom is cut short: its header says 39936 bytes, the file holds 20000\n",
         vbiosfont_not_a_rom},
        // An option ROM without fonts: ipxe-qemu's network boot ROM.
        {{"find", pxe},
         pxe + ": option ROM image of 147 blocks (75264 bytes), PCI 8086:100E\n" + pxe +
             ": no font table found; give one by hand with --at 8xH=0xOFF\n",
         vbiosfont_no_table},
        {{"put", pxe, "out.rom", f16}, pxe + " has no 8x16 font table\n", vbiosfont_no_table},
        {{"show", pxe, "out.png"},
         pxe + ": no font table found; give one by hand with --at 8xH=0xOFF\n",
         vbiosfont_no_table},
        {{"get", "vga.rom", "12", "out.psf"}, "vga.rom has no 8x12 font table\n", vbiosfont_no_table},
        {{"put", "vga.rom", "out.rom", fonts_folder + "Lat15-Fixed15.psf.gz"},
         "vga.rom has no 8x15 font table\n",
         vbiosfont_no_table},
        {{"put", "vga.rom", "out.rom", fonts_folder + "Lat15-Terminus18x10.psf.gz"},
         fonts_folder + "Lat15-Terminus18x10.psf.gz: the font's glyphs are 10 pixels wide; 8 are needed\n",
         vbiosfont_bad_font},
        {{"put", "vga.rom", "out.rom", "raw.font"},
         "raw.font: the font is neither PSF nor raw glyphs: a raw font is 256 glyphs of 1 to 32 bytes each, "
         "256 to 8192 bytes in steps of 256, and this one is 1000 bytes\n",
         vbiosfont_bad_font},
        // An option ROM where a font belongs: the image again, or a ROM of one block.
        {{"put", "vga.rom", "out.rom", "vga.rom"},
         "vga.rom: the file is an option ROM image (55 AA, a block count of 78, in a file of 39936 bytes), not a "
         "font; the image comes first, then the output, then the fonts: vbiosfont put <image> <out> <font>...\n",
         vbiosfont_bad_font},
        {{"put", "vga.rom", "out.rom", f16, "noise.rom"},
         "noise.rom: the file is an option ROM image (55 AA, a block count of 1, in a file of 512 bytes), not a "
         "font; the image comes first, then the output, then the fonts: vbiosfont put <image> <out> <font>...\n",
         vbiosfont_bad_font},
        {{"put", "vga.rom", "out.rom", f16, f14, fonts_folder + "CyrKoi-VGA16.psf.gz"},
         f16 + " and " + fonts_folder + "CyrKoi-VGA16.psf.gz are both 8x16 fonts: give one font for each height\n",
         vbiosfont_two_fonts},
        {{"put", "after.rom", "out.rom", f16},
         "after.rom is a copy taken after the BIOS ran: the flag at 0x99D0 that says the init has run is set, so it "
         "would never initialise again. Start from the vendor's file, or the ROM as read from the card's chip\n",
         vbiosfont_not_as_flashed},
        {{"put", "changed.rom", "out.rom", f16},
         "changed.rom does not sum to 0 but to 01h: a damaged image, or a copy the BIOS changed after it ran. Start "
         "from the vendor's file, or the ROM as read from the card's chip\n",
         vbiosfont_not_as_flashed},
        {{"put", "vga.rom", "vga.rom", f16}, "The output file vga.rom is the image itself\n", vbiosfont_same_file},
        {{"put", "vga.rom", "hard.rom", f16}, "The output file hard.rom is the image itself\n", vbiosfont_same_file},
        {{"put", "soft.rom", "vga.rom", f16}, "The output file vga.rom is the image itself\n", vbiosfont_same_file},
        {{"put", "vga.rom", "my.psf.gz", fonts_folder + "Lat15-VGA8.psf.gz", "my.psf.gz"},
         "The output file my.psf.gz is one of the fonts\n",
         vbiosfont_same_file},
        {{"show", "vga.rom", "soft.rom"}, "The output file soft.rom is the image itself\n", vbiosfont_same_file},
        {{"get", "vga.rom", "16", "hard.rom"}, "The output file hard.rom is the image itself\n", vbiosfont_same_file},
        // pack: refused by the packer, or as put refuses.
        {{"pack", pxe, "out.rom"},
         pxe + ": the image is larger than 127 blocks (65024 bytes), more than the init code unpacks\n",
         vbiosfont_too_large},
        {{"pack", "pci.rom", "out.rom"},
         "pci.rom: the PCI data structure gives another image length than the header, so the images after it could "
         "not be kept in place\n",
         vbiosfont_pci_length},
        {{"pack", "--fast", "noise.rom", "out.rom"},
         "noise.rom: packed, the image would not take fewer blocks\n",
         vbiosfont_not_smaller},
        {{"pack", "after.rom", "out.rom"},
         "after.rom is a copy taken after the BIOS ran: the flag at 0x99D0 that says the init has run is set, so it "
         "would never initialise again. Start from the vendor's file, or the ROM as read from the card's chip\n",
         vbiosfont_not_as_flashed},
        {{"pack", "short.rom", "out.rom"},
         "short.rom is cut short: its header says 39936 bytes, the file holds 20000\n",
         vbiosfont_not_a_rom},
        {{"pack", "vga.rom", "hard.rom"}, "The output file hard.rom is the image itself\n", vbiosfont_same_file},
        {{"pack", "vga.rom", "/dev/stdout"},
         "Cannot create /dev/stdout: it is standard output\n",
         vbiosfont_cannot_create},
        {{"pack", "--fast", "--fast", "vga.rom", "out.rom"},
         "vbiosfont: --fast is given twice\n" + usage,
         vbiosfont_usage},
        {{"pack", "--at", "8x16=0x73C0", "vga.rom", "out.rom"},
         "vbiosfont: --at is for find, show, get and put\n" + usage,
         vbiosfont_usage},
        {{"put", "--fast", "vga.rom", "out.rom", f16}, "vbiosfont: --fast is for pack\n" + usage, vbiosfont_usage},
        {{"pack", "vga.rom"}, "vbiosfont: pack takes <image> <out>: 1 name given\n" + usage, vbiosfont_usage},
        {{"pack", "efi.rom", "out.rom"},
         "efi.rom: its PCI data structure gives a code type other than 0 (x86), such as 3 (EFI); packed behind the "
         "8086 init code the image would be of neither kind, so only an x86 first image is packed\n",
         vbiosfont_cannot_pack},
        // A packed image: its fonts lie in the stream, out of every verb's reach but unpack's.
        {{"find", "packed.rom"}, packed_said, vbiosfont_packed},
        {{"show", "packed.rom", "out.png"}, packed_said, vbiosfont_packed},
        {{"get", "packed.rom", "16", "out.psf"}, packed_said, vbiosfont_packed},
        {{"put", "--at", "8x16=0x1000", "packed.rom", "out.rom", f16}, packed_said, vbiosfont_packed},
        {{"pack", "packed.rom", "out.rom"}, packed_said, vbiosfont_packed},
        {{"unpack", "vga.rom", "out.rom"},
         "vga.rom: not a video BIOS that vbiosfont pack made (its init code is not there)\n",
         vbiosfont_not_packed},
        {{"unpack", "text.rom", "out.rom"},
         "text.rom is not an option ROM image: it does not begin with 55 AA and a block count of 1 to 255\n",
         vbiosfont_not_a_rom},
        {{"unpack", "packed.rom", "packed.rom"},
         "The output file packed.rom is the image itself\n",
         vbiosfont_same_file},
        {{"unpack", "--fast", "packed.rom", "out.rom"}, "vbiosfont: --fast is for pack\n" + usage, vbiosfont_usage},
        {{"unpack", "--at", "8x16=0x73C0", "packed.rom", "out.rom"},
         "vbiosfont: --at is for find, show, get and put\n" + usage,
         vbiosfont_usage},
        {{"unpack", "packed.rom"}, "vbiosfont: unpack takes <packed> <out>: 1 name given\n" + usage, vbiosfont_usage},
        // Standard output is where the messages go: not an output.
        {{"put", "vga.rom", "/dev/stdout", f16},
         "Cannot create /dev/stdout: it is standard output\n",
         vbiosfont_cannot_create},
        {{"show", "vga.rom", "/dev/stdout"},
         "Cannot create /dev/stdout: it is standard output\n",
         vbiosfont_cannot_create},
        {{"put", "vga.rom", "folder", f16}, "Cannot create folder: Is a directory\n", vbiosfont_cannot_create},
        // A write that fails shows at the close at the latest.
        {{"put", "--codepage", "font", "vga.rom", "/dev/full", f16},
         "8x16 at 0x73C0: now " + f16 + ", in the font's own order\nCannot write /dev/full\n",
         vbiosfont_write_failed},
        {{"show", "vga.rom", "/dev/full"}, "Cannot write /dev/full\n", vbiosfont_write_failed},
        {{"get", "vga.rom", "8", "/dev/full"}, "Cannot write /dev/full\n", vbiosfont_write_failed},
    };
    for (const refusal& c : cases) {
        std::string command = "vbiosfont";
        for (const std::string& a : c.arguments) {
            command += " " + a;
        }
        SCOPED_TRACE(command);
        temp_dir dir;
        lay_out_files(dir);
        std::vector<std::string> before = folder_entries(dir.path());
        std::string image_before = read_file(dir.file("vga.rom"));
        program_run run = vbiosfont(dir, c.arguments);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(folder_entries(dir.path()), before);
        EXPECT_EQ(read_file(dir.file("vga.rom")), image_before);
    }
}

// What users hold is often a chip's content: the image at an offset, padded, written twice to
// fill the chip, or one of a 16-bit card's two EPROMs.
TEST(VbiosfontChipDumps, TheImageWhereItLiesAndEveryCopyWritten)
{
    temp_dir dir;
    const std::string image = read_file(stdvga);
    const std::string ff(8192, '\xFF');
    std::string even(image.size() / 2, '\0');
    std::string odd(image.size() / 2, '\0');
    split_halves(reinterpret_cast<const unsigned char*>(image.data()), static_cast<long>(image.size()),
                 reinterpret_cast<unsigned char*>(even.data()), reinterpret_cast<unsigned char*>(odd.data()));
    const struct {
        std::string name;
        std::string bytes;
        std::string first_lines;
        int status;
    } cases[] = {
        {"at.bin", ff + image + ff,
         "at.bin: option ROM image of 78 blocks (39936 bytes), at 0x2000 of the file, PCI 1234:1111, and 8192 bytes "
         "of FFh padding after it\n",
         vbiosfont_ok},
        {"padded.bin", image + std::string(25600, '\xFF'),
         "padded.bin: option ROM image of 78 blocks (39936 bytes), PCI 1234:1111, and 25600 bytes of FFh padding "
         "after it\n",
         vbiosfont_ok},
        {"twice.bin", image + image,
         "twice.bin: option ROM image of 78 blocks (39936 bytes), PCI 1234:1111, and 39936 bytes after it\n"
         "twice.bin holds the image 2 times, as a chip filled with copies: put writes every copy alike\n",
         vbiosfont_ok},
        {"even.bin", even,
         "even.bin holds the even bytes of a 16-bit card's image, one of its two EPROMs: join it with the one of the "
         "odd bytes first (romchip join <even> <odd> <out>)\n",
         vbiosfont_not_a_rom},
        {"odd.bin", odd,
         "odd.bin holds the odd bytes of a 16-bit card's image, one of its two EPROMs: join it with the one of the "
         "even bytes first (romchip join <even> <odd> <out>)\n",
         vbiosfont_not_a_rom},
    };
    const std::string font16 = fonts_folder + "Lat15-VGA16.psf.gz";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.file(c.name), c.bytes);
        program_run run = vbiosfont(dir, {"find", c.name});
        EXPECT_EQ(run.out.substr(0, c.first_lines.size()), c.first_lines);
        EXPECT_EQ(run.exit_status, c.status);
        if (c.status != vbiosfont_ok) {
            continue;
        }
        // put changes the image where it lies, and each copy alike; nothing else in the file.
        run = vbiosfont(dir, {"put", c.name, "out.bin", font16});
        ASSERT_EQ(run.exit_status, vbiosfont_ok) << run.out;
        std::string out = read_file(dir.file("out.bin"));
        ASSERT_EQ(out.size(), c.bytes.size());
        std::size_t at = c.name == "at.bin" ? ff.size() : 0;
        std::string put_image = out.substr(at, image.size());
        EXPECT_EQ(byte_sum(reinterpret_cast<const unsigned char*>(put_image.data()), static_cast<long>(image.size())),
                  0);
        EXPECT_NE(put_image.substr(0x73C0, 4096), image.substr(0x73C0, 4096));
        std::string expected = c.bytes;
        expected.replace(at, image.size(), put_image);
        if (c.name == "twice.bin") {
            expected.replace(image.size(), image.size(), put_image);
        }
        EXPECT_EQ(out, expected);
        // pack takes an image alone.
        run = vbiosfont(dir, {"pack", c.name, "packed.bin"});
        EXPECT_EQ(run.exit_status, c.name == "padded.bin" ? vbiosfont_ok : vbiosfont_not_a_rom) << run.out;
    }
}

TEST(VbiosfontPut, TheTablesAndTheLastByteChangeAndNothingElse)
{
    temp_dir dir;
    // A PCI ROM with a second image after the first, as an EFI image follows a PC one.
    std::string efi = read_file("/usr/lib/ipxe/qemu/efi-e1000.rom").substr(75264);
    ASSERT_GT(efi.size(), 100000U);
    std::string image = read_file(stdvga) + efi;
    write_file(dir.file("vga.rom"), image);
    const std::string fonts[] = {fonts_folder + "Lat15-VGA8.psf.gz", fonts_folder + "Lat15-VGA14.psf.gz",
                                 fonts_folder + "CyrKoi-VGA16.psf.gz"};
    // In their own order: the tables hold the fonts' very glyphs.
    program_run run = vbiosfont(dir, {"put", "--codepage", "font", "vga.rom", "new.rom", fonts[0], fonts[1], fonts[2]});
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    // The fonts' glyphs in the tables, and the last byte of the first image as dulp sets it.
    const long offsets[] = {0x91C0, 0x83C0, 0x73C0};
    std::string expected = image;
    for (int i = 0; i < 3; ++i) {
        std::string glyphs = glyphs_of(fonts[i]);
        expected.replace(static_cast<std::size_t>(offsets[i]), glyphs.size(), glyphs);
    }
    std::string first = expected.substr(0, 39936);
    put_rom_correction_byte(first);
    expected.replace(0, first.size(), first);
    char last[8];
    static_cast<void>(std::snprintf(last, sizeof last, "%02Xh", static_cast<unsigned char>(expected[39935])));
    EXPECT_EQ(run.out, "8x8 at 0x91C0: now " + fonts[0] + ", in the font's own order\n8x14 at 0x83C0: now " + fonts[1] +
                           ", in the font's own order\n8x16 at 0x73C0: now " + fonts[2] +
                           ", in the font's own order\nnew.rom: " + std::to_string(image.size()) +
                           " bytes written; the byte at 0x9BFF is now " + last + ", so the image sums to 0\n");
    std::string made = read_file(dir.file("new.rom"));
    EXPECT_EQ(made, expected);
    EXPECT_EQ(rom_byte_sum(made.substr(0, 39936)), 0U);

    // The tables are found where they were, now in other shapes, and the new image goes in again.
    run = vbiosfont(dir, {"find", "new.rom"});
    EXPECT_NE(run.out.find("\n8x8 at 0x91C0: 256 glyphs, 6 code references, and its upper half at 0x95C0; not the "
                           "shapes of code page 437, order unknown\n8x14 at 0x83C0: "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n8x16 at 0x73C0: 256 glyphs, 6 code references; not the shapes"), std::string::npos);
    run = vbiosfont(dir, {"put", "new.rom", "again.rom", fonts_folder + "Lat15-VGA16.psf.gz"});
    EXPECT_EQ(run.exit_status, vbiosfont_ok) << run.out;
    EXPECT_EQ(read_file(dir.file("again.rom")).substr(39936), efi);
}

// A table holds 256 glyphs: put says so when the font has more and they go in in the font's own order.
TEST(VbiosfontPut, SaysThatATableTakesTheFirst256OfAFontsGlyphs)
{
    temp_dir dir;
    std::string glyphs = random_bytes(512 * 16, 21);
    write_file(dir.file("512.psf"), std::string("\x36\x04\x01\x10", 4) + glyphs);  // PSF1, 512 glyphs, no table
    const std::string uni2 = fonts_folder + "Uni2-VGA16.psf.gz";                   // 512 glyphs and a table
    struct first_case {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"put", "vga.rom", "new.rom", "512.psf"},
         "8x16 at 0x73C0: now 512.psf, in the font's own order: it has no Unicode table, so codes 00h to FFh show the "
         "first 256 of its 512 glyphs\n"},
        {{"put", "--codepage", "font", "vga.rom", "new.rom", uni2},
         "8x16 at 0x73C0: now " + uni2 +
             ", in the font's own order: codes 00h to FFh show the first 256 of its 512 glyphs\n"},
    };
    write_file(dir.file("vga.rom"), read_file(stdvga));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        program_run run = vbiosfont(dir, c.arguments);
        ASSERT_EQ(run.exit_status, vbiosfont_ok) << run.out;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), c.said);
    }
    EXPECT_EQ(read_file(dir.file("new.rom")).substr(0x73C0, 256 * 16), read_console_font(uni2).glyphs.substr(0, 4096));
}

TEST(VbiosfontPut, ConsoleFontsLaidOutForTheCodePageThePcExpects)
{
    // Cyrillic console fonts in KOI8's order laid out for the Russian DOS text of code page 866;
    // fonts with a Unicode table go in as code page 437 unless told, the PC's own.
    temp_dir dir;
    const std::string cyrillic[] = {fonts_folder + "CyrKoi-VGA8.psf.gz", fonts_folder + "CyrKoi-VGA14.psf.gz",
                                    fonts_folder + "CyrKoi-VGA16.psf.gz"};
    const long offsets[] = {0x91C0, 0x83C0, 0x73C0};
    for (const char* page : {"866", "437"}) {
        SCOPED_TRACE(page);
        std::vector<std::string> arguments = {"put", stdvga, "new.rom", cyrillic[0], cyrillic[1], cyrillic[2]};
        if (std::string(page) == "866") {
            arguments.insert(arguments.begin() + 1, {"--codepage", "cp866"});
        }
        program_run run = vbiosfont(dir, arguments);
        ASSERT_EQ(run.exit_status, vbiosfont_ok) << run.out;
        std::string made = read_file(dir.file("new.rom"));
        codepage_characters characters = characters_from_iconv(std::string("IBM") + page);
        ASSERT_EQ(characters.error, "");
        const char* places[] = {"8x8 at 0x91C0", "8x14 at 0x83C0", "8x16 at 0x73C0"};
        for (int i = 0; i < 3; ++i) {
            expected_layout layout = expected_codepage_layout(read_console_font(cyrillic[i]), characters);
            ASSERT_FALSE(layout.glyphs.empty());
            EXPECT_EQ(made.substr(static_cast<std::size_t>(offsets[i]), layout.glyphs.size()), layout.glyphs);
            std::string line = std::string(places[i]) + ": now " + cyrillic[i] + ", laid out for code page " + page +
                               ": " + std::to_string(layout.missing) + " of " + std::to_string(layout.characters) +
                               " characters are not in the font (shown as the font's replacement glyph)";
            EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
        }
        EXPECT_EQ(rom_byte_sum(made), 0U);
    }
}

TEST(VbiosfontPack, TheImageCarriesItselfPackedAndWhatFollowsIt)
{
    temp_dir dir;
    std::string efi = read_file("/usr/lib/ipxe/qemu/efi-e1000.rom").substr(75264);
    write_file(dir.file("vga.rom"), read_file(stdvga) + efi);
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "unpack_fast" : "unpack_small");
        std::vector<std::string> arguments = {"pack", "vga.rom", "packed.rom"};
        if (fast) {
            arguments.insert(arguments.begin() + 1, "--fast");
        }
        program_run run = vbiosfont(dir, arguments);
        ASSERT_EQ(run.exit_status, vbiosfont_ok) << run.out;
        std::string made = read_file(dir.file("packed.rom"));
        ASSERT_GT(made.size(), efi.size());
        std::size_t first = made.size() - efi.size();
        EXPECT_EQ(made.substr(first), efi);
        EXPECT_EQ(first % 512, 0U);
        EXPECT_EQ(static_cast<unsigned char>(made[2]) * 512U, first);
        EXPECT_EQ(rom_byte_sum(made.substr(0, first)), 0U);
        EXPECT_LE(first, 39936U / 2);
        char line[200];
        static_cast<void>(
            std::snprintf(line, sizeof line, "packed.rom: 78 blocks packed to %zu, a stream of ", first / 512));
        EXPECT_EQ(run.out.rfind(line, 0), 0U) << run.out;
        EXPECT_NE(run.out.find(std::string(" bytes of init code with ") + (fast ? "unpack_fast" : "unpack_small") +
                               "; " + std::to_string(made.size()) + " bytes written\n"),
                  std::string::npos)
            << run.out;
    }
}

// The way to new fonts in a packed image: put is refused, unpack gives the image back byte for
// byte, put and pack again make the image that packing the new one makes.
TEST(VbiosfontUnpack, GivesBackTheImageToPutFontsIntoAndPackAgain)
{
    temp_dir dir;
    std::string efi = read_file("/usr/lib/ipxe/qemu/efi-e1000.rom").substr(75264);
    const std::string image = read_file(stdvga) + efi;  // an image after it comes back too
    write_file(dir.file("vga.rom"), image);
    const std::string lat15 = fonts_folder + "Lat15-VGA16.psf.gz";
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "unpack_fast" : "unpack_small");
        std::vector<std::string> pack = {"pack", "vga.rom", "packed.rom"};
        if (fast) {
            pack.insert(pack.begin() + 1, "--fast");
        }
        ASSERT_EQ(vbiosfont(dir, pack).exit_status, vbiosfont_ok);
        const std::string packed = read_file(dir.file("packed.rom"));
        EXPECT_EQ(vbiosfont(dir, {"put", "packed.rom", "new.rom", lat15}).exit_status, vbiosfont_packed);
        program_run run = vbiosfont(dir, {"unpack", "packed.rom", "back.rom"});
        ASSERT_EQ(run.exit_status, vbiosfont_ok) << run.out;
        EXPECT_EQ(run.out, "back.rom: " + std::to_string(static_cast<unsigned char>(packed[2])) +
                               " blocks unpacked to 78, the image as it was before pack; " +
                               std::to_string(image.size()) + " bytes written\n");
        EXPECT_EQ(read_file(dir.file("back.rom")), image);
        ASSERT_EQ(vbiosfont(dir, {"put", "back.rom", "new.rom", lat15}).exit_status, vbiosfont_ok);
        ASSERT_EQ(vbiosfont(dir, {"put", "vga.rom", "direct.rom", lat15}).exit_status, vbiosfont_ok);
        EXPECT_EQ(read_file(dir.file("new.rom")), read_file(dir.file("direct.rom")));
        pack.back() = "repacked.rom";
        pack[pack.size() - 2] = "new.rom";
        EXPECT_EQ(vbiosfont(dir, pack).exit_status, vbiosfont_ok);
    }
}

TEST(VbiosfontPut, AConsoleThatGoesAwayLosesNothing)
{
    // Standard output a pipe whose reader is gone at once, as `| true`: the image is written
    // whole, and the status is the same.
    temp_dir dir;
    program_options options;
    options.working_dir = dir.path();
    options.stdout_reader_stops_after = 0;
    program_run run = run_program(
        {VBIOSFONT_PROGRAM, "put", "--codepage", "font", stdvga, "new.rom", fonts_folder + "Lat15-VGA16.psf.gz"},
        options);
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    std::string made = read_file(dir.file("new.rom"));
    EXPECT_EQ(made.size(), 39936U);
    EXPECT_EQ(made.substr(0x73C0, 4096), glyphs_of(fonts_folder + "Lat15-VGA16.psf.gz"));
    EXPECT_EQ(rom_byte_sum(made), 0U);
}

TEST(VbiosfontPut, EmptiesTheListOfAlternateGlyphsOfTheHeightItReplaces)
{
    temp_dir dir;
    synthetic_bios bios;
    write_file(dir.file("bios.rom"), bios.file());
    const std::string f14 = fonts_folder + "CyrKoi-VGA14.psf.gz";
    program_run run = vbiosfont(dir, {"put", "--codepage", "font", "bios.rom", "new.rom", f14});
    EXPECT_EQ(run.exit_status, vbiosfont_ok) << run.out;
    EXPECT_EQ(
        run.out.substr(0, run.out.find("new.rom: ")),
        "8x14 at 0x2000: now " + f14 +
            ", in the font's own order\n9x14 at 0x2E00: emptied; the BIOS would draw its 3 alternate glyphs over the "
            "new font\n");
    std::string expected = bios.file();
    std::string glyphs = glyphs_of(f14);
    expected.replace(synthetic_bios::at_14, glyphs.size(), glyphs);
    expected[synthetic_bios::list_14] = 0;
    put_rom_correction_byte(expected);
    EXPECT_EQ(read_file(dir.file("new.rom")), expected);
}

TEST(VbiosfontPut, EmptiesAListGivenByHand)
{
    // A 9x16 list that nothing points at, which the search cannot find: given with --at, put
    // empties it with the table of its height.
    temp_dir dir;
    synthetic_bios bios;
    const long codes[] = {'A', 'B'};
    bios.put_word(0x0431, 0x7777);            // the code no longer loads the list after the 8x16 table
    bios.bytes[synthetic_bios::list_16] = 0;  // and an empty list there is none to tell
    bios.put_list(0x6100, synthetic_bios::at_16, 16, codes, 2);
    std::string file = bios.file();
    put_rom_correction_byte(file);
    write_file(dir.file("bios.rom"), file);
    const std::string f16 = fonts_folder + "CyrKoi-VGA16.psf.gz";
    program_run run = vbiosfont(dir, {"find", "bios.rom"});
    EXPECT_EQ(run.out.find("\n9x16 at "), std::string::npos) << run.out;
    run = vbiosfont(dir, {"put", "--codepage", "font", "--at", "9x16=0x6100", "bios.rom", "new.rom", f16});
    EXPECT_EQ(run.exit_status, vbiosfont_ok) << run.out;
    EXPECT_NE(run.out.find("\n9x16 at 0x6100: emptied; the BIOS would draw its 2 alternate glyphs over the new font\n"),
              std::string::npos)
        << run.out;
    std::string expected = file;
    std::string glyphs = glyphs_of(f16);
    expected.replace(synthetic_bios::at_16, glyphs.size(), glyphs);
    expected[0x6100] = 0;
    put_rom_correction_byte(expected);
    EXPECT_EQ(read_file(dir.file("new.rom")), expected);
}

// The lines of psfgettable's listing: "0x041\tU+0041".
std::vector<std::string> listed_characters(const std::string& listing)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < listing.size()) {
        std::size_t end = listing.find('\n', at);
        end = end == std::string::npos ? listing.size() : end;
        std::string line = listing.substr(at, end - at);
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
        at = end + 1;
    }
    return lines;
}

TEST(VbiosfontGet, AConsoleFontThatTheReadersRead)
{
    temp_dir dir;
    std::string image = read_file(stdvga);
    program_run run = vbiosfont(dir, {"get", stdvga, "8x16", "vga16.psf"});
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    EXPECT_EQ(run.out, "vga16.psf: 8x16 at 0x73C0 as a PSF1 console font of 256 glyphs, with a Unicode table for "
                       "code page 437\n");
    // The project's reader: the table's very glyphs.
    EXPECT_EQ(read_font_file(dir.file("vga16.psf").c_str(), font), font_status::ok);
    EXPECT_EQ(font.format, font_format::psf1);
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.bytes), 4096), image.substr(0x73C0, 4096));
    // kbd's psfgettable: one character for every code but 00h, code page 437's as iconv has
    // them for 80h..FFh, ASCII for 20h..7Eh, and the PC's symbols.
    program_run table = run_program({"/usr/bin/psfgettable", dir.file("vga16.psf")});
    ASSERT_EQ(table.exit_status, 0) << table.err << " (kbd installed?)";
    std::vector<std::string> lines = listed_characters(table.out);
    ASSERT_EQ(lines.size(), 256U) << table.out;
    EXPECT_EQ(lines[0x00], "0x000\t");
    EXPECT_EQ(lines[0x01], "0x001\tU+263a");
    EXPECT_EQ(lines[0x1F], "0x01f\tU+25bc");
    EXPECT_EQ(lines[0x7F], "0x07f\tU+2302");
    for (int code = 0x20; code < 0x7F; ++code) {
        char line[32];
        static_cast<void>(std::snprintf(line, sizeof line, "0x%03x\tU+%04x", code, code));
        EXPECT_EQ(lines[static_cast<std::size_t>(code)], line);
    }
    std::string upper;
    for (int code = 0x80; code <= 0xFF; ++code) {
        upper += static_cast<char>(code);
    }
    write_file(dir.file("upper"), upper);
    program_run converted = run_program({"/usr/bin/iconv", "-f", "CP437", "-t", "UTF-32LE", dir.file("upper")});
    ASSERT_EQ(converted.out.size(), 128U * 4);
    for (int code = 0x80; code <= 0xFF; ++code) {
        const auto* u = reinterpret_cast<const unsigned char*>(converted.out.data() + (code - 0x80) * 4);
        char line[32];
        static_cast<void>(std::snprintf(line, sizeof line, "0x%03x\tU+%04x", code, u[0] | u[1] << 8));
        EXPECT_EQ(lines[static_cast<std::size_t>(code)], line);
    }

    // After put in KOI8-R's order, a table not in code page 437's shapes is written without a
    // table of characters, unless its code page is named.
    const std::string koi8 = fonts_folder + "CyrKoi-VGA8.psf.gz";
    run = vbiosfont(dir, {"put", "--codepage", "koi8-r", stdvga, "koi.rom", koi8});
    ASSERT_EQ(run.exit_status, vbiosfont_ok);
    run = vbiosfont(dir, {"get", "koi.rom", "8", "koi8.psf"});
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    EXPECT_EQ(run.out, "koi8.psf: 8x8 at 0x91C0 as a PSF1 console font of 256 glyphs, without a Unicode table: the "
                       "glyphs are not in code page 437's shapes, so their order is unknown\n");
    std::string psf = read_file(dir.file("koi8.psf"));
    EXPECT_EQ(psf.substr(0, 4), std::string("\x36\x04\x00\x08", 4));
    expected_layout layout = expected_codepage_layout(read_console_font(koi8), characters_from_iconv("KOI8-R"));
    EXPECT_EQ(psf.substr(4), layout.glyphs);
    run = vbiosfont(dir, {"get", "--codepage", "koi8-r", "koi.rom", "8", "koi8r.psf"});
    EXPECT_EQ(run.out, "koi8r.psf: 8x8 at 0x91C0 as a PSF1 console font of 256 glyphs, with a Unicode table for code "
                       "page koi8-r\n");
    table = run_program({"/usr/bin/psfgettable", dir.file("koi8r.psf")});
    lines = listed_characters(table.out);
    ASSERT_EQ(lines.size(), 256U) << table.out;
    EXPECT_EQ(lines[0xC1], "0x0c1\tU+0430");  // а
    EXPECT_EQ(lines[0x80], "0x080\tU+2500");  // ─
    run = vbiosfont(dir, {"get", "--codepage", "font", "koi.rom", "8", "plain.psf"});
    EXPECT_EQ(run.out, "plain.psf: 8x8 at 0x91C0 as a PSF1 console font of 256 glyphs, without a Unicode table\n");
    EXPECT_EQ(read_file(dir.file("plain.psf")), psf);
}

// Without a converter for code page 437, get says so rather than that the glyphs lack its
// shapes: written without a Unicode table, or, with the code page named, not written at all.
TEST(VbiosfontGet, SaysThatTheConversionFailedWhenIconvCannotConvert)
{
    temp_dir dir;
    program_options options;
    options.working_dir = dir.path();
    // The sanitizers' runtime asks to come first; this library does nothing it would see.
    options.set_env = {std::string("LD_PRELOAD=") + NO_ICONV_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0"};
    program_run run = run_program({VBIOSFONT_PROGRAM, "get", stdvga, "16", "vga16.psf"}, options);
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    EXPECT_EQ(run.out, "vga16.psf: 8x16 at 0x73C0 as a PSF1 console font of 256 glyphs, without a Unicode table: the "
                       "glyphs have the shapes of code page 437, but the system's iconv cannot convert from it\n");
    EXPECT_EQ(read_file(dir.file("vga16.psf")).substr(0, 4), std::string("\x36\x04\x00\x10", 4));
    run = run_program({VBIOSFONT_PROGRAM, "get", "--codepage", "866", stdvga, "16", "named.psf"}, options);
    EXPECT_EQ(run.exit_status, vbiosfont_no_conversion);
    EXPECT_EQ(run.out, "The system's iconv cannot convert from code page 866\n");
    EXPECT_FALSE(file_exists(dir.file("named.psf")));
}

struct png_picture {
    bool ok = false;
    long width = 0;
    long height = 0;
    std::vector<unsigned char> grey;
};

png_picture read_png(const std::string& path)
{
    png_picture picture;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return picture;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        static_cast<void>(std::fclose(in));
        return {};
    }
    png_init_io(png, in);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) == 8) {
        picture.width = static_cast<long>(png_get_image_width(png, info));
        picture.height = static_cast<long>(png_get_image_height(png, info));
        picture.grey.resize(static_cast<std::size_t>(picture.width * picture.height));
        for (long y = 0; y < picture.height; ++y) {
            png_read_row(png, picture.grey.data() + y * picture.width, nullptr);
        }
        png_read_end(png, nullptr);
        picture.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    static_cast<void>(std::fclose(in));
    return picture;
}

// The pixels of a glyph's cell in show's picture that differ from the glyph's: 8 dots, or 9
// with the 9th repeating the 8th for C0h..DFh, on its paper; and the rules left and above.
long wrong_pixels(const png_picture& picture, picture_point origin, const unsigned char* glyph, int height, int code,
                  bool nine_dot, unsigned char paper)
{
    long wrong = 0;
    long columns = nine_dot ? 9 : 8;
    for (long row = 0; row < height; ++row) {
        unsigned bits = glyph[row];
        for (long column = 0; column < columns; ++column) {
            bool ink =
                column < 8 ? ((bits >> (7 - column)) & 1U) != 0 : code >= 0xC0 && code <= 0xDF && (bits & 1U) != 0;
            unsigned char want = ink ? picture_ink : paper;
            // Every pixel of the scaled square.
            for (long dy = 0; dy < picture_scale; ++dy) {
                for (long dx = 0; dx < picture_scale; ++dx) {
                    long x = origin.x + column * picture_scale + dx;
                    long y = origin.y + row * picture_scale + dy;
                    wrong += picture.grey[static_cast<std::size_t>(y * picture.width + x)] != want ? 1 : 0;
                }
            }
        }
    }
    long left = origin.x - picture_scale;
    long above = origin.y - picture_scale;
    wrong += picture.grey[static_cast<std::size_t>(origin.y * picture.width + left)] != picture_rule ? 1 : 0;
    wrong += picture.grey[static_cast<std::size_t>(above * picture.width + origin.x)] != picture_rule ? 1 : 0;
    return wrong;
}

TEST(VbiosfontShow, EveryGlyphPixelForPixel)
{
    temp_dir dir;
    std::string image = read_file(stdvga);
    // The three tables found, and one given by hand; stdvga's 9-dot lists are empty: no views.
    program_run run = vbiosfont(dir, {"show", "--at", "8x12=0x1000", stdvga, "tables.png"});
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    font_search found{};
    font_table* tables = found.tables;
    found.table_count = 4;
    tables[0] = {0x91C0, 8, 0, 0, false, false, false, certainty::sure};
    tables[1] = {0x1000, 12, 0, 0, false, true, false, certainty::sure};
    tables[2] = {0x83C0, 14, 0, 0, false, false, false, certainty::sure};
    tables[3] = {0x73C0, 16, 0, 0, false, false, false, certainty::sure};
    picture_size size = font_picture_size(found);
    EXPECT_EQ(run.out, "tables.png: 4 tables drawn, " + std::to_string(size.width) + " x " +
                           std::to_string(size.height) + " pixels\n");
    png_picture picture = read_png(dir.file("tables.png"));
    ASSERT_TRUE(picture.ok);
    ASSERT_EQ(picture.width, size.width);
    ASSERT_EQ(picture.height, size.height);
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    long wrong = 0;
    for (int t = 0; t < 4; ++t) {
        for (int code = 0; code < 256; ++code) {
            wrong +=
                wrong_pixels(picture, glyph_origin(found, t, code), bytes + tables[t].offset + code * tables[t].height,
                             tables[t].height, code, false, picture_paper);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(VbiosfontShow, BesideEachTableWithAListTheTableAsNineDotModesShowIt)
{
    // The synthetic BIOS's lists, their alternates drawn anew (a full first row, as no 8-dot
    // glyph of theirs has), the 9x16 list with a line-drawing code whose 8th column has ink.
    synthetic_bios bios;
    const long codes_16[] = {'m', 0xC4};
    bios.put_list(synthetic_bios::list_16, synthetic_bios::at_16, 16, codes_16, 2);
    for (long entry : {synthetic_bios::list_14, synthetic_bios::list_14 + 15, synthetic_bios::list_14 + 30,
                       synthetic_bios::list_16, synthetic_bios::list_16 + 17}) {
        bios.bytes[static_cast<std::size_t>(entry + 1)] = 0xFF;
    }
    put_correction_byte(bios.bytes.data(), static_cast<long>(bios.bytes.size()));
    const std::string image = bios.file();
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    ASSERT_NE(bytes[synthetic_bios::at_16 + 0xC4 * 16 + 7] & 1U, 0U) << "the 8x16 table's C4h reaches its 8th column";
    font_search found{};
    find_font_tables(bytes, static_cast<long>(image.size()), found);
    ASSERT_EQ(found.alternate_count, 2);
    ASSERT_EQ(found.alternates[0].entries, 3);
    ASSERT_EQ(found.alternates[1].entries, 2);

    temp_dir dir;
    write_file(dir.file("bios.rom"), image);
    program_run run = vbiosfont(dir, {"show", "bios.rom", "tables.png"});
    EXPECT_EQ(run.exit_status, vbiosfont_ok) << run.out;
    picture_size size = font_picture_size(found);
    EXPECT_EQ(run.out, "tables.png: 3 tables drawn, " + std::to_string(size.width) + " x " +
                           std::to_string(size.height) + " pixels\n");
    png_picture picture = read_png(dir.file("tables.png"));
    ASSERT_TRUE(picture.ok);
    ASSERT_EQ(picture.width, size.width);
    long wrong = 0;
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        for (int code = 0; code < 256; ++code) {
            wrong += wrong_pixels(picture, glyph_origin(found, t, code), bytes + table.offset + code * table.height,
                                  table.height, code, false, picture_paper);
        }
    }
    // Each view: the table's glyphs, and over the codes of the list its entries, their cells marked.
    for (int a = 0; a < found.alternate_count; ++a) {
        const alternate_table& list = found.alternates[a];
        const font_table& table = *table_of_height(found, list.height);
        for (int code = 0; code < 256; ++code) {
            const unsigned char* glyph = bytes + table.offset + code * table.height;
            for (int e = 0; e < list.entries; ++e) {
                const unsigned char* entry = bytes + list.offset + e * (1 + list.height);
                glyph = entry[0] == code ? entry + 1 : glyph;
            }
            bool replaced = glyph < bytes + table.offset || glyph >= bytes + table.offset + 256 * table.height;
            wrong += wrong_pixels(picture, nine_dot_origin(found, a, code), glyph, table.height, code, true,
                                  replaced ? picture_replaced : picture_paper);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Put back, the picture gives each table as it was (no view read as the table of its
    // height); the lists are emptied, as with any font put in their tables' place.
    run = vbiosfont(dir, {"put", "bios.rom", "new.rom", "tables.png"});
    EXPECT_EQ(run.exit_status, vbiosfont_ok) << run.out;
    std::string expected = image;
    expected[synthetic_bios::list_14] = 0;
    expected[synthetic_bios::list_16] = 0;
    put_rom_correction_byte(expected);
    EXPECT_EQ(read_file(dir.file("new.rom")), expected);
}

}  // namespace
