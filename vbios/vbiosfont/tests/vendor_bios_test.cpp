// The search and put on vendors' video BIOS dumps (../shared/vbios-samples, used in place and
// never copied; the tests say they were skipped where the folder is not): where each image keeps
// its tables and 9-dot lists, and that put changes no byte but those of the tables it writes,
// the first bytes of the lists it empties and the correction byte; show's picture, with the
// tables as 9-dot modes show them, put back gives every table as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "font_picture.h"
#include "font_tables.h"
#include "option_rom.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"
#include "vbiosfont_command.h"

namespace {

const std::string samples = std::string(PROJECT_SOURCE_DIR) + "/../shared/vbios-samples";

bool have_samples()
{
    struct stat st;
    return stat(samples.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

font_search found;

// The first image of a dump, as find takes it; empty when the file opens no whole image.
std::string first_image(const std::string& name)
{
    std::string file = read_file(samples + "/" + name);
    auto blocks = file.size() >= 3 && file[0] == '\x55' && file[1] == '\xAA' ? static_cast<unsigned char>(file[2]) : 0U;
    std::size_t bytes = blocks * static_cast<std::size_t>(rom_block_bytes);
    return blocks > 0 && bytes <= file.size() ? file.substr(0, bytes) : std::string();
}

// "8x8 2A3A, 8x16 324D, 9x16 424D 13, ": each table and list (its entries), and what is unsure.
std::string summary(const font_search& search)
{
    std::string text;
    char one[48];
    for (int t = 0; t < search.table_count; ++t) {
        const font_table& table = search.tables[t];
        const char* how = table.sureness == certainty::sure     ? ""
                          : table.sureness == certainty::likely ? " likely"
                                                                : " one of two";
        static_cast<void>(std::snprintf(one, sizeof one, "8x%d %04lX%s, ", table.height, table.offset, how));
        text += one;
    }
    for (int a = 0; a < search.alternate_count; ++a) {
        const alternate_table& list = search.alternates[a];
        static_cast<void>(std::snprintf(one, sizeof one, "9x%d %04lX %d%s, ", list.height, list.offset, list.entries,
                                        list.sure ? "" : " unsure"));
        text += one;
    }
    return text;
}

// Every dump that opens with a whole option ROM image, and what the search finds there.
// Every dump that opens with a whole option ROM image. Each table and list here stands in the
// BIOS's own table of font pointers (read in its bytes: the 8x14 or 8x16 table's offset, the
// 8x8 table's and its upper half's, the 9x14 list's, the 8x16 table's, the 9x16 list's, as
// AX=1130h answers them; some BIOSes keep another order) or was looked at in show's picture;
// the boots of those that POST in QEMU confirm them through AX=1130h. Before, on these
// images the search missed TNT2M64's and the Trident, Video Seven, Wang and Morse BIOSes'
// 8x14 and 8x16 tables, took VDOO3PCI's and ELSAVIC2's 8x8 upper half for an 8x14 table,
// put a 57-entry 9x14 list into DiamondStealth64's INT 10h code and missed most lists.
const std::vector<std::pair<std::string, std::string>>& vendor_images()
{
    static const std::vector<std::pair<std::string, std::string>> images = {
        {"41041200.rom", ""},
        {"41041x0a.rom", ""},
        {"41b41200.rom", ""},
        {"ATI.X550.128.040512.rom", "8x8 2A3A, 8x16 324D, 9x16 424D 13, "},
        {"Asus.6200.16.050106.rom", ""},
        {"BLADE3D_AGP.VBI", "8x8 602B, 8x14 A976, 8x16 682C, 9x14 682B 0, 9x16 782C 1, "},
        {"BLADE3D_AGP_HIS.VBI", "8x8 6030, 8x14 A978, 8x16 6831, 9x14 6830 0, 9x16 7831 1, "},
        {"BLADE3D_PCI.VBI", "8x8 6030, 8x14 A978, 8x16 6831, 9x14 6830 0, 9x16 7831 1, "},
        {"BLADEXP.VBI", "8x8 4A36, 8x14 9AF0, 8x16 5236, 9x14 6236 0, 9x16 6238 1, "},
        {"CLGD5442.ROM", "8x8 56F3, 8x14 5EF3, 8x16 6E23, 9x14 6CF3 20, 9x16 7E23 19, "},
        {"Commodore386SX-25_AVGA2.bin", "8x8 4249, 8x14 4A49, 8x16 5976, 9x14 5849 20, 9x16 6976 19, "},
        {"Connect3D.9500NP.128.Infineon30.021212.rom", "8x8 2936, 8x16 3149, 9x16 4149 13, "},
        {"DTK.PII-151B-BIOS.version.1.06B.bin", ""},
        {"DiamondStealth64.bin", "8x8 4AB0, 8x14 52B0, 8x16 60C0, 9x14 60B0 0, 9x16 70C0 0, "},
        {"ELSAVIC2.ROM", "8x8 4B86, 8x14 5386, 8x16 6186, 9x14 7186 20, 9x16 72B3 19, "},
        {"Elsa.FireGLV3200.128.040910.rom", "8x8 2940, 8x16 3153, 9x16 4153 13, "},
        {"FujitsuSiemens.QuadroFX1700.512.080123.rom", ""},
        {"FujitsuSiemens.X300Mobility.32.050608.rom", "8x8 2B3A, 8x16 334D, 9x16 334D 0, "},
        {"G400.ROM", "8x8 3190, 8x16 3990, 9x16 4990 19, "},
        {"GENOA.ROM", "8x8 4167, 8x14 323A, 8x16 4967, 9x14 403A 20, 9x16 5967 19, "},
        {"Gigabyte.6200.16.050711.rom", ""},
        {"JukoD16X-BIOSversion1.2.bin", ""},
        {"Leadtek.6200.16.050128.rom", ""},
        {"LongshineLCS-6821N-BIOSversion1.04.bin", ""},
        {"M32.ROM", "8x8 36D8, 8x14 3ED8, 8x16 4D70, 9x14 4CD8 10, 9x16 5D70 13, "},
        {"M64GX.ROM", "8x8 17E2, 8x14 1FE2, 8x16 2E7A, 9x14 2DE2 10, 9x16 3E7A 13, "},
        {"MGAMIL2.ROM", "8x8 3E60, 8x16 4660, 9x16 5660 19, "},
        {"MIROV968.ROM", "8x8 53C0, 8x14 5BC0, 8x16 6AD0, 9x14 69C0 18, 9x16 7AD0 17, "},
        {"MORSE_KP800_CL-GD520A-32PC-B.bin", "8x8 5B3C, 8x14 4C0F, 8x16 633C, 9x14 5A0F 20, 9x16 733C 51, "},
        {"NCR_VLB_VGA_CL-GD5428-80QC-A.bin", "8x8 562F, 8x14 5E2F, 8x16 6D5F, 9x14 6C2F 20, 9x16 7D5F 19, "},
        {"NSILogic-SmartEGAPlus-04-086-01Rev1.45-U21.bin", "8x8 3160, 8x14 2230, 9x14 3030 20, "},
        {"OakTechnolgy-unknown-1.bin", "8x8 55C5, 8x14 5DC5, 8x16 6CF2, 9x14 6BC5 20, 9x16 7CF2 19, "},
        {"OakTechnolgyVGA-KO77.bin", "8x8 542D, 8x14 5C2D, 8x16 6B5A, 9x14 6A2D 20, 9x16 7B5A 19, "},
        {"QuadtelS3_86C801_86C805EnhancedVGABIOS-Version2.13.01.bin",
         "8x8 54B0, 8x14 5CB0, 8x16 6BC0, 9x14 6AB0 18, 9x16 7BC0 17, "},
        {"R128GL.ROM", "8x8 1D78, 8x16 258B, 9x16 358B 13, "},
        {"RIVA128A.ROM", "8x8 0B8E, 8x16 13E9, 9x16 23EA 19, "},
        {"S3T64V2.ROM", "8x8 55A7, 8x14 5DA7, 8x16 6CD3, 9x14 6BA7 20, 9x16 7CD3 19, "},
        {"Sapphire.9600NP.256.unknown.031028.rom", "8x8 2984, 8x16 3197, 9x16 4197 13, "},
        {"Sapphire.9600PRO.128.Samsung28.030829.rom", "8x8 2950, 8x16 3163, 9x16 4163 13, "},
        {"TNT2M64.ROM", "8x8 5F68, 8x14 6768, 8x16 7568, 9x14 8568 20, 9x16 8695 19, "},
        {"TSVGA9020-12ET4000ISAVGA.bin", "8x8 42AF, 8x14 3382, 8x16 4AAF, 9x14 4182 20, 9x16 5AAF 19, "},
        {"V7MERC.ROM", "8x8 56E0, 8x14 5EE0, 8x16 6DF0, 9x14 6CE0 18, 9x16 7DF0 17, "},
        {"VANTAGE.ROM", "8x8 37CE, 8x14 3FCE, 8x16 4E66, 9x14 4DCE 10, 9x16 5E66 13, "},
        {"VDOO3PCI.ROM", "8x8 4C16, 8x14 5416, 8x16 6216, 9x14 7216 20, 9x16 7343 19, "},
        {"XGA.ROM", "8x8 2EB0, 8x14 36B0, 8x16 6000, 9x14 44B0 20, 9x16 45DD 0, "},
        {"ami-ega.rom", "8x8 113A likely, "},
        {"et4000_stb.vbi", "8x8 578C likely, 8x16 4648, 9x16 5648 19, "},
        {"genoa-ega-2.41.rom", "8x8 2F50, 8x14 2020, 9x14 2E20 20, "},
        {"ibmjap.rom", "8x8 56EB, 8x14 5EEB, 8x16 6E1B, 9x14 6CEB 20, 9x16 7E1B 19, "},
        {"oti067.bin", "8x8 53B3, 8x14 5BB3, 8x16 6AE0, 9x14 69B3 20, 9x16 7AE0 19, "},
        {"sunix_sun-4300.bin", ""},
        {"sunix_sun-6301.bin", ""},
        {"tvga-d3.0.rom", "8x8 4FCA, 8x14 57CA, 8x16 66DA, 9x14 65CA 18, 9x16 76DA 17, "},
        {"tvga8800cs.bin", "8x8 475C, 8x14 4F5C, 8x16 5E8A, 9x14 5D5C 20, 9x16 6E8A 19, "},
        {"tvga8800cs_2.bin", "8x8 37E0, 8x14 3FE0, 8x16 4F10, 9x14 4DE0 20, 9x16 5F10 18, "},
        {"tvga9000a_d211.bin", "8x8 48FA, 8x14 50FA, 8x16 600A, 9x14 5EFA 18, 9x16 700A 17, "},
        {"tvga9000a_d301.bin", "8x8 4FCA, 8x14 57CA, 8x16 66DA, 9x14 65CA 18, 9x16 76DA 17, "},
        {"tvga9000a_japan.vbi", "8x8 48F6, 8x14 50F6, 8x16 6006, 9x14 5EF6 18, 9x16 7006 17, "},
        {"tvga9000i-2.vbi", "8x8 4E58, 8x14 5658, 8x16 6568, 9x14 6458 18, 9x16 7568 17, "},
        {"video_seven_vega_vga_62L1989V5_435-0016-47.bin",
         "8x8 6637, 8x14 5707, 8x16 6E37, 9x14 6507 20, 9x16 7E37 19, "},
        {"wang_3050_BIOS_ROM.bin", "8x8 508B, 8x14 425D, 8x16 324B, 9x14 505D 3, 9x16 424B 1, "},
        {"wd-pega.rom", "8x8 2600, 8x14 2E00, 9x14 3C00 20, "},
    };
    return images;
}

TEST(VendorBios, WhereEachKeepsItsTablesAndLists)
{
    if (!have_samples()) {
        GTEST_SKIP() << "skipped: no " << samples;
    }
    for (const auto& [name, expected] : vendor_images()) {
        SCOPED_TRACE(name);
        std::string image = first_image(name);
        ASSERT_FALSE(image.empty());
        find_font_tables(reinterpret_cast<const unsigned char*>(image.data()), static_cast<long>(image.size()), found);
        EXPECT_EQ(summary(found), expected);
    }
}

TEST(VendorBios, PutChangesOnlyTheTablesTheListsAndTheCorrectionByte)
{
    if (!have_samples()) {
        GTEST_SKIP() << "skipped: no " << samples;
    }
    const std::string fonts[] = {"/usr/share/consolefonts/Lat15-VGA8.psf.gz",
                                 "/usr/share/consolefonts/Lat15-VGA14.psf.gz",
                                 "/usr/share/consolefonts/Lat15-VGA16.psf.gz"};
    int written = 0;
    for (const auto& [name, expected] : vendor_images()) {
        if (expected.empty()) {
            continue;
        }
        SCOPED_TRACE(name);
        std::string image = first_image(name);
        std::string path = samples;
        path.append("/").append(name);
        std::string file = read_file(path);
        find_font_tables(reinterpret_cast<const unsigned char*>(image.data()), static_cast<long>(image.size()), found);
        // One font for each height the search is sure of.
        std::vector<std::string> arguments = {VBIOSFONT_PROGRAM, "put", path, "out.rom"};
        std::vector<bool> changeable(file.size(), false);
        for (int t = 0; t < found.table_count; ++t) {
            const font_table& table = found.tables[t];
            int h = table.height == 8 ? 0 : table.height == 14 ? 1 : 2;
            if (table.sureness != certainty::sure) {
                continue;
            }
            arguments.push_back(fonts[h]);
            for (long at = table.offset; at < table.offset + font_glyph_count * table.height; ++at) {
                changeable[static_cast<std::size_t>(at)] = true;
            }
        }
        if (arguments.size() == 4) {
            continue;
        }
        for (int a = 0; a < found.alternate_count; ++a) {
            changeable[static_cast<std::size_t>(found.alternates[a].offset)] = true;
        }
        changeable[image.size() - 1] = true;
        temp_dir dir;
        program_options options;
        options.working_dir = dir.path();
        program_run run = run_program(arguments, options);
        if (run.exit_status != vbiosfont_ok) {
            // Refused, then with its reason and no output.
            EXPECT_FALSE(file_exists(dir.file("out.rom"))) << run.out;
            continue;
        }
        ++written;
        std::string out = read_file(dir.file("out.rom"));
        ASSERT_EQ(out.size(), file.size());
        for (std::size_t at = 0; at < file.size(); ++at) {
            if (out[at] != file[at]) {
                EXPECT_TRUE(changeable[at]) << "byte " << at << " changed\n" << run.out;
            }
        }
        EXPECT_EQ(byte_sum(reinterpret_cast<const unsigned char*>(out.data()), static_cast<long>(image.size())), 0);
    }
    EXPECT_GE(written, 40);
}

TEST(VendorBios, ShowDrawsTheNineDotViewsAndItsPicturePutBackGivesEveryTable)
{
    if (!have_samples()) {
        GTEST_SKIP() << "skipped: no " << samples;
    }
    int put_back = 0;
    for (const auto& [name, expected] : vendor_images()) {
        std::string image = first_image(name);
        find_font_tables(reinterpret_cast<const unsigned char*>(image.data()), static_cast<long>(image.size()), found);
        std::vector<bool> changeable(image.size(), false);
        bool lists = false;
        for (int a = 0; a < found.alternate_count; ++a) {
            lists = lists || found.alternates[a].entries > 0;
            changeable[static_cast<std::size_t>(found.alternates[a].offset)] = true;
        }
        if (!lists) {
            continue;
        }
        SCOPED_TRACE(name);
        changeable[image.size() - 1] = true;
        temp_dir dir;
        program_options options;
        options.working_dir = dir.path();
        std::string path = samples;
        path.append("/").append(name);
        program_run run = run_program({VBIOSFONT_PROGRAM, "show", path, "tables.png"}, options);
        EXPECT_EQ(run.exit_status, vbiosfont_ok) << run.out;
        // Beside the tables, a 9-dot view for each list of entries.
        picture_size size = font_picture_size(found);
        font_search tables_only = found;
        tables_only.alternate_count = 0;
        EXPECT_GT(size.width, font_picture_size(tables_only).width);
        EXPECT_EQ(run.out, "tables.png: " + std::to_string(found.table_count) + " tables drawn, " +
                               std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels\n");
        // Tables the search is unsure of are put only with --at: then no output.
        run = run_program({VBIOSFONT_PROGRAM, "put", path, "out.rom", "tables.png"}, options);
        if (run.exit_status == vbiosfont_unsure) {
            EXPECT_FALSE(file_exists(dir.file("out.rom")));
            continue;
        }
        ASSERT_EQ(run.exit_status, vbiosfont_ok) << run.out;
        ++put_back;
        std::string out = read_file(dir.file("out.rom"));
        ASSERT_EQ(out.size(), read_file(path).size());
        for (std::size_t at = 0; at < image.size(); ++at) {
            if (out[at] != image[at]) {
                EXPECT_TRUE(changeable[at]) << "byte " << at << " changed\n" << run.out;
            }
        }
    }
    EXPECT_GE(put_back, 40);
}

TEST(VendorBios, WhatFindSaysOfCirrusLogicsBiosAsReadmeShowsIt)
{
    if (!have_samples()) {
        GTEST_SKIP() << "skipped: no " << samples;
    }
    program_options options;
    options.working_dir = samples;
    program_run run = run_program({VBIOSFONT_PROGRAM, "find", "CLGD5442.ROM"}, options);
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    EXPECT_EQ(run.out,
              "CLGD5442.ROM: option ROM image of 64 blocks (32768 bytes)\n"
              "8x8 at 0x56F3: 256 glyphs, 9 code references, and its upper half at 0x5AF3, named in the BIOS's table "
              "of font pointers; shapes of code page 437\n"
              "8x14 at 0x5EF3: 256 glyphs, 5 code references, named in the BIOS's table of font pointers; shapes of "
              "code page 437\n"
              "8x16 at 0x6E23: 256 glyphs, 5 code references, named in the BIOS's table of font pointers; shapes of "
              "code page 437\n"
              "9x14 at 0x6CF3: a list of 20 alternate glyphs, each its code's glyph drawn for 9 dots, 1 code "
              "reference, named in the BIOS's table of font pointers, right after the 8x14 table\n"
              "9x16 at 0x7E23: a list of 19 alternate glyphs, each its code's glyph drawn for 9 dots, 1 code "
              "reference, named in the BIOS's table of font pointers, right after the 8x16 table\n");
}

TEST(VendorBios, ADisplaysBiosWithoutAPlainTableIsSaidToKeepItsFontsPacked)
{
    if (!have_samples()) {
        GTEST_SKIP() << "skipped: no " << samples;
    }
    program_options options;
    options.working_dir = samples;
    // A GeForce 6200's BIOS, PCI class 03h; and a disk controller's ROM, which has no fonts.
    program_run run = run_program({VBIOSFONT_PROGRAM, "find", "Asus.6200.16.050106.rom"}, options);
    EXPECT_EQ(run.exit_status, vbiosfont_no_table);
    EXPECT_NE(run.out.find("\nAsus.6200.16.050106.rom is a display controller's BIOS (PCI class 03h) without a plain "
                           "font table: its fonts look stored packed, where no search or put reaches them\n"),
              std::string::npos)
        << run.out;
    run = run_program({VBIOSFONT_PROGRAM, "find", "DTK.PII-151B-BIOS.version.1.06B.bin"}, options);
    EXPECT_EQ(run.exit_status, vbiosfont_no_table);
    EXPECT_EQ(run.out.find("packed"), std::string::npos) << run.out;
}

TEST(VendorBios, GetGivesTheTableAsNineDotModesLoadIt)
{
    if (!have_samples()) {
        GTEST_SKIP() << "skipped: no " << samples;
    }
    // Cirrus Logic's 8x16 table at 6E23h with its 19 alternates of 9x16 at 7E23h drawn over it.
    std::string image = first_image("CLGD5442.ROM");
    std::string expected = image.substr(0x6E23, 4096);
    for (std::size_t entry = 0x7E23; image[entry] != 0; entry += 17) {
        expected.replace(static_cast<unsigned char>(image[entry]) * 16U, 16, image, entry + 1, 16);
    }
    ASSERT_NE(expected, image.substr(0x6E23, 4096));
    temp_dir dir;
    program_options options;
    options.working_dir = dir.path();
    std::string path = samples;
    path.append("/CLGD5442.ROM");
    program_run run = run_program({VBIOSFONT_PROGRAM, "get", "--raw", path, "9x16", "nine.bin"}, options);
    EXPECT_EQ(run.exit_status, vbiosfont_ok);
    EXPECT_EQ(run.out, "nine.bin: 8x16 at 0x6E23 as raw glyphs, 256 of them, no header\n"
                       "nine.bin: with the 19 alternate glyphs of 9x16 at 0x7E23 over the table's, as 9-dot text "
                       "modes load it\n");
    EXPECT_EQ(read_file(dir.file("nine.bin")), expected);
    // A height without a list: none to lay over it, and no file.
    run = run_program({VBIOSFONT_PROGRAM, "get", "--raw", samples + "/ATI.X550.128.040512.rom", "9x14", "x.bin"},
                      options);
    EXPECT_EQ(run.exit_status, vbiosfont_no_table) << run.out;
    EXPECT_FALSE(file_exists(dir.file("x.bin")));
}

}  // namespace
