// mkfontrom run as a user runs it: the ROM image it writes (header, init code, parameters,
// the packed font read back through the stream's reader, padding, checksum), and its
// refusals, which leave no output behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "codepage_expectation.h"
#include "embedded_code.h"
#include "fifo_reader.h"
#include "bitmap_builders.h"
#include "font_builders.h"
#include "font_file.h"
#include "font_layout.h"
#include "font_rom.h"
#include "font_layout.h"
#include "packed_stream.h"
#include "rom_images.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

using namespace glyz;

namespace {

program_run mkfontrom(const std::vector<std::string>& arguments, const temp_dir& dir, program_options options = {})
{
    return run_in(dir.path(), MKFONTROM_PROGRAM, arguments, std::move(options));
}

// Checks the whole image against the font it was made from (an all-heights ROM's: its three
// fonts, 8x16, 8x14, 8x8), and with a card the PCI data structure that names it.
void expect_font_rom(const std::string& rom, const std::string& font, font_rom_kind kind, bool show,
                     const pci_card* card = nullptr)
{
    ASSERT_GE(rom.size(), 512U);
    EXPECT_EQ(rom.size() % 512, 0U);
    EXPECT_EQ(static_cast<unsigned char>(rom[0]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(rom[1]), 0xAA);
    EXPECT_EQ(static_cast<unsigned char>(rom[2]) * 512U, rom.size());
    EXPECT_EQ(rom_byte_sum(rom), 0U);
    bool all = kind == font_rom_kind::all_heights;
    long height = all ? 16 : static_cast<long>(font.size() / 256);
    EXPECT_EQ(static_cast<unsigned char>(rom[glyph_height_offset]), height);
    // A resident ROM's --show makes the calls whose effect its font outlasts.
    unsigned show_flag = !show                             ? 0
                         : all                             ? show_grid | show_calls | show_heights
                         : kind == font_rom_kind::resident ? show_grid | show_calls
                                                           : show_grid;
    EXPECT_EQ(static_cast<unsigned char>(rom[show_flag_offset]), show_flag);
    // The code as assembled, but the bytes mkfontrom sets.
    font_rom_code init = init_code(kind, height, show);
    std::string code(reinterpret_cast<const char*>(init.bytes), static_cast<std::size_t>(init.length));
    code[rom_block_count_offset] = rom[rom_block_count_offset];
    code[glyph_height_offset] = rom[glyph_height_offset];
    code[show_flag_offset] = rom[show_flag_offset];
    code[pci_data_pointer_offset] = rom[pci_data_pointer_offset];
    code[pci_data_pointer_offset + 1] = rom[pci_data_pointer_offset + 1];
    EXPECT_EQ(rom.substr(0, code.size()), code);

    // With a card: the structure after the stream, on a multiple of 4, for x86 code, the last
    // image, as long as the image; without, the pointer at 18h stays 0.
    const auto* bytes = reinterpret_cast<const unsigned char*>(rom.data());
    pci_data pci = find_pci_data(bytes, static_cast<long>(rom.size()));
    auto start = static_cast<std::size_t>(init.length);
    long stream_room = static_cast<long>(rom.size() - start - 1);
    EXPECT_EQ(pci.present, card != nullptr);
    if (card != nullptr && pci.present) {
        EXPECT_EQ(pci.offset % 4, 0);
        EXPECT_EQ(pci.vendor, card->vendor);
        EXPECT_EQ(pci.device, card->device);
        const unsigned char* pcir = bytes + pci.offset;
        EXPECT_EQ(pcir[0x0D] | pcir[0x0E] << 8 | static_cast<unsigned long>(pcir[0x0F]) << 16, card->class_code);
        EXPECT_EQ(pcir[0x0A] | pcir[0x0B] << 8, pci_data_bytes);
        EXPECT_EQ(pci.image_blocks * 512, static_cast<long>(rom.size()));
        EXPECT_EQ(pci.code_type, pci_code_type_x86);
        EXPECT_TRUE(pci.last_image);
        stream_room = pci.offset - static_cast<long>(start);
        EXPECT_EQ(rom.find_first_not_of('\0', static_cast<std::size_t>(pci.offset + pci_data_bytes)), rom.size() - 1);
    }

    // The stream after the code unpacks to the font and ends at its end marker; zeros follow
    // up to the PCI data structure or the correction byte.
    static unsigned char out[max_input_bytes];
    const unsigned char* stream = bytes + start;
    long packed_bytes = stream_room;
    while (packed_bytes > 0 && stream[packed_bytes - 1] == 0) {
        --packed_bytes;  // the end marker's last byte is 0: step back onto it
    }
    unpack_result unpacked{};
    for (long length = packed_bytes; length <= stream_room; ++length) {
        unpacked = unpack(stream, length, out);
        if (unpacked.fault == unpack_fault::none) {
            packed_bytes = length;
            break;
        }
    }
    ASSERT_EQ(unpacked.fault, unpack_fault::none);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(unpacked.unpacked_bytes)), font);
    std::size_t used = start + static_cast<std::size_t>(packed_bytes);
    if (card != nullptr) {
        used = (used + 3) / 4 * 4 + pci_data_bytes;
    }
    EXPECT_EQ(rom.size(), (used + 1 + 511) / 512 * 512)
        << "more blocks than the code, the stream, the PCI data and the correction byte need";
}

// Checks the line that says what was made (the first of the output), for a resident ROM with
// the KB that its handler and the glyphs take; the rest of the output.
std::string expect_made_line(const std::string& out, const std::string& rom, long height, font_rom_kind kind)
{
    long handler_bytes = static_cast<unsigned char>(rom[resident_code_bytes_offset]) |
                         static_cast<unsigned char>(rom[resident_code_bytes_offset + 1]) << 8;
    std::string start = "font.rom: option ROM of " + std::to_string(rom.size()) + " bytes (" +
                        std::to_string(rom.size() / 512) + " blocks), 8x" + std::to_string(height) + " font of " +
                        std::to_string(256 * height) + " bytes packed to ";
    std::string end =
        kind == font_rom_kind::once
            ? ", loaded once\n"
            : ", resident in " + std::to_string((handler_bytes + 256 * height + 1023) / 1024) + " KB of base memory\n";
    std::size_t line_end = out.find('\n') + 1;
    std::string line = out.substr(0, line_end);
    EXPECT_EQ(line.substr(0, start.size()), start) << out;
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), end.size())), end) << out;
    return out.substr(line_end);
}

const std::string own_order_no_table = "Glyphs in the font's own order: it has no Unicode table\n";

TEST(Mkfontrom, MakesARomThatHoldsTheFontForEveryHeight)
{
    struct font_case {
        long height;
        std::string glyphs;
        std::vector<std::string> options;
        font_rom_kind kind;
        bool show;
    };
    const font_rom_kind once = font_rom_kind::once;
    const font_rom_kind resident = font_rom_kind::resident;
    // The video BIOS has fonts of 8, 14 and 16 lines: a font of another height gets a ROM that
    // loads it once, as no mode set lets a resident one load it again.
    const font_case cases[] = {
        {1, random_bytes(256, 1), {"--once"}, once, false},
        {1, random_bytes(256, 1), {}, once, false},
        {8, random_runs(8 * 256, 2, 9, 4), {"--show", "--once"}, once, true},
        {8, random_runs(8 * 256, 2, 9, 4), {}, resident, false},
        {14, near_repeats(14 * 256, 3), {}, resident, false},
        {16, random_bytes(16 * 256, 4), {"--resident", "--show"}, resident, true},  // hardly packs: the most blocks
        {16, random_bytes(16 * 256, 4), {"--once", "--show"}, once, true},
        {18, near_repeats(18 * 256, 5), {"--show"}, once, true},
        {32, periodic(32 * 256, 32, 5), {"--resident"}, once, false},
    };
    for (const font_case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + (c.options.empty() ? "" : ", " + c.options[0]));
        temp_dir dir;
        write_file(dir.file("font.bin"), c.glyphs);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"font.bin", "font.rom"});
        program_run run = mkfontrom(arguments, dir);
        ASSERT_EQ(run.exit_status, 0) << run.out;
        std::string rom = read_file(dir.file("font.rom"));
        expect_font_rom(rom, c.glyphs, c.kind, c.show);
        std::string notes_said = expect_made_line(run.out, rom, c.height, c.kind);
        std::string notes = own_order_no_table;
        if (c.height != 8 && c.height != 14 && c.height != 16) {
            notes += "The video BIOS has no 8x" + std::to_string(c.height) +
                     " font, so this one lasts only until the first mode set: the ROM loads it once and keeps no "
                     "memory\n";
        }
        EXPECT_EQ(notes_said, notes);
        EXPECT_EQ(run.err, "");
    }
}

TEST(Mkfontrom, MakesTheSameRomFromEveryFormOfAFont)
{
    // The format is told by the contents: every file is called font.bin.
    const std::string glyphs = near_repeats(14 * 256, 10);
    const std::string more = glyphs + random_bytes(14 * 256, 11);  // a PSF1 of 512 glyphs
    const std::string psf1_512 = psf1_of(psf1_mode_512, 14, more);
    struct form {
        const char* what;
        std::string file;
        std::vector<std::string> options;
        std::string layout;  // the line that says how the glyphs were laid out
    };
    const std::string no_table = "Glyphs in the font's own order: it has no Unicode table\n";
    const std::string first_of_512 = "Glyphs in the font's own order: it has no Unicode table, so codes 00h to FFh "
                                     "show the first 256 of its 512 glyphs\n";
    const form forms[] = {
        {"PSF1", psf1_of(0, 14, glyphs), {}, no_table},
        {"PSF1 of 512 glyphs", psf1_512, {}, first_of_512},
        // The glyphs in their own order, not laid out by the table for code page 437.
        {"PSF2 of 512 glyphs with a Unicode table",
         psf2_of({.flags = 1, .count = 512, .glyph_bytes = 14, .height = 14}, more),
         {"--codepage", "font"},
         "Glyphs in the font's own order: codes 00h to FFh show the first 256 of its 512 glyphs\n"},
        {"gzip of raw glyphs", gzipped(glyphs), {}, no_table},
        {"gzip of PSF1 of 512 glyphs", gzipped(psf1_512), {}, first_of_512},
    };
    temp_dir raw;
    write_file(raw.file("font.bin"), glyphs);
    program_run made = mkfontrom({"--once", "font.bin", "font.rom"}, raw);
    ASSERT_EQ(made.exit_status, 0);
    EXPECT_NE(made.out.find(", 8x14 font of 3584 bytes packed to "), std::string::npos) << made.out;
    const std::string rom = read_file(raw.file("font.rom"));
    expect_font_rom(rom, glyphs, font_rom_kind::once, false);
    for (const form& f : forms) {
        SCOPED_TRACE(f.what);
        temp_dir dir;
        write_file(dir.file("font.bin"), f.file);
        std::vector<std::string> arguments = f.options;
        arguments.insert(arguments.end(), {"--once", "font.bin", "font.rom"});
        program_run run = mkfontrom(arguments, dir);
        EXPECT_EQ(run.exit_status, 0) << run.out;
        EXPECT_EQ(read_file(dir.file("font.rom")), rom);
        EXPECT_EQ(run.out, made.out.substr(0, made.out.find('\n') + 1) + f.layout);
    }
}

// The 8x16 fonts of console-setup-linux: the PSF files whose names end in 16 and whose glyphs
// the font reader takes (8 wide) 16 high, by name.
std::vector<std::string> debian_8x16_fonts()
{
    static font_glyphs font;
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(DEBIAN_CONSOLE_FONTS, error)) {
        std::string path = entry.path().string();
        if (path.ends_with("16.psf.gz") && read_font_file(path.c_str(), font) == font_status::ok && font.height == 16) {
            paths.push_back(path);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The point of packing the font is ROM space: every 8x16 console font, laid out as mkfontrom
// lays it out by default, makes a ROM of at most 4 blocks, resident and load-once alike. In
// the fonts' own order (--codepage font) the sizes are printed, not held to it.
TEST(Mkfontrom, EveryConsoleFontOf8x16MakesARomOfAtMostFourBlocks)
{
    const std::vector<std::string> paths = debian_8x16_fonts();
    ASSERT_GE(paths.size(), 80U) << "console-setup-linux's fonts are needed";
    static font_glyphs font;
    static unsigned char glyphs[max_font_bytes];
    static codepage_report report;
    struct layout_case {
        const char* what;
        font_rom_kind kind;
        bool own_order;
    };
    const layout_case cases[] = {{"resident", font_rom_kind::resident, false},
                                 {"load-once", font_rom_kind::once, false},
                                 {"resident, --codepage font", font_rom_kind::resident, true},
                                 {"load-once, --codepage font", font_rom_kind::once, true}};
    struct measured {
        long largest_bytes;
        long largest_packed;
        std::string largest_font;
        long over_four_blocks;
    };
    measured sizes[std::size(cases)] = {};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_EQ(read_font_file(path.c_str(), font), font_status::ok);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const layout_case& c = cases[i];
            measured& m = sizes[i];
            codepage page = c.own_order ? codepage::font : default_codepage(font);
            ASSERT_EQ(map_font_to_codepage(font, page, glyphs, report), codepage_status::ok);
            font_rom rom = build_font_rom(glyphs, 16, c.kind, false);
            ASSERT_GT(rom.image_bytes, 0);
            EXPECT_EQ(rom.kind, c.kind);
            if (!c.own_order) {
                EXPECT_LE(rom.image_bytes, 4 * rom_block_bytes)
                    << c.what << " ROM, the font packed to " << rom.packed_bytes << " bytes";
            }
            m.over_four_blocks += rom.image_bytes > 4 * rom_block_bytes ? 1 : 0;
            if (rom.packed_bytes > m.largest_packed) {
                m.largest_bytes = rom.image_bytes;
                m.largest_packed = rom.packed_bytes;
                m.largest_font = std::filesystem::path(path).filename().string();
            }
        }
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const measured& m = sizes[i];
        std::printf("%zu 8x16 fonts, %-27s largest ROM %ld bytes (%s, packed to %ld), %ld of more than 4 blocks\n",
                    paths.size(), cases[i].what, m.largest_bytes, m.largest_font.c_str(), m.largest_packed,
                    m.over_four_blocks);
    }
}

// Three fonts, one of each height of the video BIOS's, make one resident ROM of all three,
// whatever their order on the command line; --pci gives any ROM a PCI data structure.
TEST(Mkfontrom, MakesTheRomOfAllThreeHeightsAndAPciDataStructureOnAnyRom)
{
    const std::string glyphs8 = random_runs(8 * 256, 2, 9, 4);
    const std::string glyphs14 = near_repeats(14 * 256, 3);
    const std::string glyphs16 = random_bytes(16 * 256, 4);
    const std::vector<std::string> three = {"16.bin", "8.bin", "14.bin"};
    struct rom_case {
        std::vector<std::string> options;
        std::vector<std::string> fonts;
        font_rom_kind kind;
        pci_card card;  // vendor 0: no --pci
    };
    const pci_card none = {0, 0, 0};
    const rom_case cases[] = {
        {{}, three, font_rom_kind::all_heights, none},
        {{"--show", "--pci", "8086:100E"}, three, font_rom_kind::all_heights, {0x8086, 0x100E, 0x020000}},
        {{"--pci", "10ec:8139", "--class", "020000"}, {"16.bin"}, font_rom_kind::resident, {0x10EC, 0x8139, 0x020000}},
        {{"--once", "--class=0C0330", "--pci=1AF4:1000"}, {"8.bin"}, font_rom_kind::once, {0x1AF4, 0x1000, 0x0C0330}},
        {{"--pci", "FFFF:0000", "--show"}, {"18.bin"}, font_rom_kind::once, {0xFFFF, 0x0000, 0x020000}},
    };
    for (const rom_case& c : cases) {
        SCOPED_TRACE(c.fonts[0] + (c.options.empty() ? "" : ", " + c.options[0]));
        temp_dir dir;
        write_file(dir.file("8.bin"), glyphs8);
        write_file(dir.file("14.bin"), glyphs14);
        write_file(dir.file("16.bin"), glyphs16);
        write_file(dir.file("18.bin"), near_repeats(18 * 256, 5));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), c.fonts.begin(), c.fonts.end());
        arguments.push_back("font.rom");
        program_run run = mkfontrom(arguments, dir);
        ASSERT_EQ(run.exit_status, 0) << run.out;
        std::string rom = read_file(dir.file("font.rom"));
        bool show = std::find(c.options.begin(), c.options.end(), "--show") != c.options.end();
        const pci_card* card = c.card.vendor != 0 ? &c.card : nullptr;
        if (c.kind != font_rom_kind::all_heights) {
            expect_font_rom(rom, read_file(dir.file(c.fonts[0])), c.kind, show, card);
            continue;
        }
        std::string fonts = glyphs16;
        fonts += glyphs14;
        fonts += glyphs8;
        expect_font_rom(rom, fonts, c.kind, show, card);
        std::string made = "font.rom: option ROM of ";
        made += std::to_string(rom.size()) + " bytes (";
        made += std::to_string(rom.size() / 512) + " blocks), 8x8, 8x14 and 8x16 fonts of 9728 bytes packed to ";
        ASSERT_EQ(run.out.substr(0, made.size()), made) << run.out;
        std::string rest = run.out.substr(run.out.find(" bytes", made.size()));
        std::string said = " bytes, resident in " + std::to_string(all_heights_kb()) + " KB of base memory\n";
        for (const char* font : {"16.bin, 8x16: ", "8.bin, 8x8: ", "14.bin, 8x14: "}) {
            said += font;
            said += own_order_no_table;
        }
        EXPECT_EQ(rest, said);
    }
    EXPECT_EQ(all_heights_kb(), 10);

    // One font that holds the three heights, a DOS code page file, given once.
    temp_dir dir;
    write_file(dir.file("ega.cpi"), cpi_of({{437, {16, 14, 8}}}));
    program_run run = mkfontrom({"--all-heights", "ega.cpi", "font.rom"}, dir);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    // Its glyphs of each height as the font-layout step lays them out for a ROM of that one.
    std::string fonts;
    static font_layout laid;
    for (int height : {16, 14, 8}) {
        layout_request request;
        request.size = height;
        ASSERT_EQ(lay_out_font(dir.file("ega.cpi").c_str(), request, laid), layout_status::ok);
        fonts += std::string(reinterpret_cast<const char*>(laid.glyphs), static_cast<std::size_t>(256 * height));
    }
    EXPECT_NE(fonts.substr(256 * 16, 256 * 14).find_first_not_of('\0'), std::string::npos);
    expect_font_rom(read_file(dir.file("font.rom")), fonts, font_rom_kind::all_heights, false);
    EXPECT_NE(run.out.find("\nega.cpi, 8x8: Glyphs "), std::string::npos) << run.out;
}

// The ROM of all three heights for every family of console-setup-linux's fonts that has all
// three (Lat15-VGA8, -VGA14, -VGA16 ...), laid out as mkfontrom lays them out by default,
// takes at most 8 blocks; in the fonts' own order (--codepage font) the sizes are printed.
TEST(Mkfontrom, EveryConsoleFontFamilyMakesARomOfAllThreeHeightsOfAtMostEightBlocks)
{
    static font_glyphs font;
    static unsigned char glyphs[all_heights_font_bytes];
    static codepage_report report;
    long families = 0;
    for (const std::string& path16 : debian_8x16_fonts()) {
        std::string family = path16.substr(0, path16.size() - std::string("16.psf.gz").size());
        if (!file_exists(family + "14.psf.gz") || !file_exists(family + "8.psf.gz")) {
            continue;
        }
        SCOPED_TRACE(family);
        ++families;
        long blocks[2] = {};
        long packed[2] = {};
        for (int own = 0; own < 2; ++own) {
            long at = 0;
            for (long height : all_heights) {
                std::string path = family + std::to_string(height) + ".psf.gz";
                ASSERT_EQ(read_font_file(path.c_str(), font), font_status::ok);
                ASSERT_EQ(font.height, height);
                codepage page = own != 0 ? codepage::font : default_codepage(font);
                ASSERT_EQ(map_font_to_codepage(font, page, glyphs + at, report), codepage_status::ok);
                at += height * 256;
            }
            font_rom rom = build_all_heights_rom(glyphs, false);
            ASSERT_GT(rom.image_bytes, 0);
            blocks[own] = rom.image_bytes / rom_block_bytes;
            packed[own] = rom.packed_bytes;
        }
        EXPECT_LE(blocks[0], 8) << "packed to " << packed[0];
        std::printf("%-22s %ld blocks (the fonts packed to %ld bytes), in their own order %ld (%ld)\n",
                    std::filesystem::path(family).filename().string().c_str(), blocks[0], packed[0], blocks[1],
                    packed[1]);
    }
    EXPECT_GE(families, 10) << "console-setup-linux's fonts are needed";
    std::printf("code %ld bytes before the packed fonts\n", init_code(font_rom_kind::all_heights, 0, false).length);
}

// A PSF1 font of 256 glyphs 16 high whose glyph g draws the character of CP437's code 255 - g,
// but for the codes left out; glyph 255 (for 00h, which has none) draws what is given.
std::string reversed_psf1(const std::string& glyphs, const std::vector<int>& left_out,
                          const std::vector<char32_t>& on_glyph_255)
{
    static const codepage_characters cp437 = characters_from_iconv("CP437");
    EXPECT_EQ(cp437.error, "");
    std::string font = psf1_of(0, 16, glyphs);
    font[2] = static_cast<char>(psf1_mode_table);
    auto put = [&font](char32_t c) { font += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)}; };
    for (int g = 0; g < 256; ++g) {
        int code = 255 - g;
        if (std::find(left_out.begin(), left_out.end(), code) == left_out.end() && code != 0) {
            put(cp437.of_code[code]);
        }
        if (g == 255) {
            std::for_each(on_glyph_255.begin(), on_glyph_255.end(), put);
        }
        put(0xFFFF);
    }
    return font;
}

TEST(Mkfontrom, LaysOutAFontForTheCodePageAndSaysWhatItsTableLacks)
{
    const std::string glyphs = random_bytes(16 * 256, 16);
    auto glyph = [&glyphs](int g) {
        return g < 0 ? std::string(16, '\0') : glyphs.substr(16 * static_cast<std::size_t>(g), 16);
    };
    struct layout_case {
        const char* what;
        std::vector<int> left_out;
        std::vector<char32_t> on_glyph_255;
        std::vector<std::string> options;
        int fallback_glyph;  // what a code left out shows; -1 a blank
        std::string said;
    } cases[] = {
        {"every character", {}, {}, {}, -1, "Glyphs laid out for code page 437: all 255 characters are in the font\n"},
        {"three characters left out",
         {0x9E, 0x9F, 0xF7},
         {},
         {"--codepage", "cp437"},
         255 - '?',
         "Glyphs laid out for code page 437: 3 of 255 characters are not in the font (shown as ?): 9Eh U+20A7, "
         "9Fh U+0192, F7h U+2248\n"},
        {"eight of the PC's symbols left out",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {},
         {},
         255 - '?',
         "Glyphs laid out for code page 437: 8 of 255 characters are not in the font (shown as ?): 01h U+263A, "
         "02h U+263B, 03h U+2665, 04h U+2666, 05h U+2663, 06h U+2660, 07h U+2022, 08h U+25D8\n"},
        {"nine left out, and a replacement glyph",
         {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88},
         {0xFFFD},
         {},
         255,
         "Glyphs laid out for code page 437: 9 of 255 characters are not in the font (shown as the font's "
         "replacement glyph)\n"},
        {"? left out",
         {'?', 'A'},
         {},
         {},
         -1,
         "Glyphs laid out for code page 437: 2 of 255 characters are not in the font (shown as blanks): 3Fh "
         "U+003F, 41h U+0041\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        write_file(dir.file("font.psf"), reversed_psf1(glyphs, c.left_out, c.on_glyph_255));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"font.psf", "font.rom"});
        program_run run = mkfontrom(arguments, dir);
        ASSERT_EQ(run.exit_status, 0) << run.out;
        std::string expected;
        for (int code = 0; code < 256; ++code) {
            bool left_out = std::find(c.left_out.begin(), c.left_out.end(), code) != c.left_out.end();
            expected += glyph(code == 0 ? -1 : left_out ? c.fallback_glyph : 255 - code);
        }
        std::string rom = read_file(dir.file("font.rom"));
        expect_font_rom(rom, expected, font_rom_kind::resident, false);
        EXPECT_EQ(expect_made_line(run.out, rom, 16, font_rom_kind::resident), c.said);
    }
    // In its own order the font is the glyphs as they are.
    temp_dir dir;
    write_file(dir.file("font.psf"), reversed_psf1(glyphs, {}, {}));
    program_run run = mkfontrom({"--codepage", "font", "--once", "font.psf", "font.rom"}, dir);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    std::string rom = read_file(dir.file("font.rom"));
    expect_font_rom(rom, glyphs, font_rom_kind::once, false);
    EXPECT_EQ(expect_made_line(run.out, rom, 16, font_rom_kind::once), "Glyphs in the font's own order\n");
}

// A font without a Unicode table keeps its own order, or its own order when asked; no other.
TEST(Mkfontrom, KeepsTheOrderOfAFontWithoutATable)
{
    const std::string glyphs = random_bytes(14 * 256, 17);
    const std::string more = random_bytes(14 * 600, 18);
    struct order_case {
        std::vector<std::string> options;
        std::string font;
        std::string said;
    } cases[] = {
        {{}, glyphs, "Glyphs in the font's own order: it has no Unicode table\n"},
        {{"--codepage", "FONT"}, glyphs, "Glyphs in the font's own order\n"},
        // The glyphs past 256 are never shown, and the font says which of them draws what.
        {{},
         psf1_of(psf1_mode_512, 14, more.substr(0, 14 * 512)),
         "Glyphs in the font's own order: it has no Unicode table, so codes 00h to FFh show the first 256 of its 512 "
         "glyphs\n"},
        {{"--codepage", "font"},
         psf2_of({.flags = 1, .count = 600, .glyph_bytes = 14, .height = 14}, more),
         "Glyphs in the font's own order: codes 00h to FFh show the first 256 of its 600 glyphs\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        temp_dir dir;
        write_file(dir.file("font.bin"), c.font);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"font.bin", "font.rom"});
        program_run run = mkfontrom(arguments, dir);
        ASSERT_EQ(run.exit_status, 0) << run.out;
        std::string rom = read_file(dir.file("font.rom"));
        expect_font_rom(rom, c.font == glyphs ? glyphs : more.substr(0, 14 * 256), font_rom_kind::resident, false);
        EXPECT_EQ(expect_made_line(run.out, rom, 14, font_rom_kind::resident), c.said);
    }
    // The refusal of a code page for it is in the refusals' table.
}

TEST(Mkfontrom, ReplacesAnExistingOutputFile)
{
    temp_dir dir;
    std::string font = random_bytes(8 * 256, 6);
    write_file(dir.file("font.bin"), font);
    write_file(dir.file("font.rom"), std::string(200000, 'x'));
    ASSERT_EQ(mkfontrom({"font.bin", "font.rom"}, dir).exit_status, 0);
    expect_font_rom(read_file(dir.file("font.rom")), font, font_rom_kind::resident, false);
}

const std::string usage_text = "Usage: mkfontrom [--resident | --once] [--show] [--codepage CP]\n"
                               "                 [--font-codepage CP] [--size N] [--fill-from FONT] [--missing]\n"
                               "                 [--all-heights] [--pci VVVV:DDDD] [--class CCCCCC]\n"
                               "                 <font> [<font> <font>] <outfile>\n"
                               "Makes an option ROM that loads the font (raw glyphs, a PSF1 or PSF2 console font,\n"
                               "a BDF, PCF, FNT or FON font, a TrueType or OpenType font of bitmaps or of\n"
                               "outlines on a pixel grid, a PNG sheet, a DOS code page file; gzip-compressed or\n"
                               "not; 8 pixels wide, 1 to 32 high) as the text-mode font and, but with --once,\n"
                               "keeps it there through every mode set. Three fonts, 8, 14 and 16 high, make one\n"
                               "resident ROM of all three. With --show the ROM also shows every character and\n"
                               "waits for a key.\n";

TEST(Mkfontrom, RefusesAnythingButAFontAndCreatesNoOutput)
{
    struct refusal {
        const char* what;
        long font_bytes;  // -1: no font file; -2: the font is a folder; -3: the font is `contents`
        std::vector<std::string> arguments;
        int status;
        std::string message;  // all that is said
        std::string contents;
    };
    auto usage = [](const std::string& what) { return "mkfontrom: " + what + "\n" + usage_text; };
    const std::string codepages =
        "437, 737, 775, 808, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865, 866, 869, 874, 1125, "
        "koi8-r, koi8-u, mik, mazovia, kamenicky or font";
    auto bad_raw_size = [](long bytes) {
        return "font.bin: the font is neither PSF nor raw glyphs: a raw font is 256 glyphs of 1 to 32 bytes each, "
               "256 to 8192 bytes in steps of 256, and this one is " +
               std::to_string(bytes) + " bytes\n";
    };
    const std::string psf1_8x16 = psf1_of(0, 16, random_bytes(16 * 256, 12));
    // A header that declares 2^32 - 1 glyphs, in front of 256 of them.
    std::string endless = psf2_of({.flags = 1}, random_bytes(16 * 256, 15));
    endless.replace(16, 4, "\xFF\xFF\xFF\xFF");
    const std::string font_then_junk = gzipped(psf1_8x16) + "junk";
    // 257 characters for each of 256 glyphs, from U+10000 on: more than the console's map takes.
    std::string overfull = psf2_of({.flags = 1}, random_bytes(16 * 256, 16));
    overfull.resize(32 + 16 * 256);
    for (unsigned c = 0x10000; c < 0x10000 + 256 * 257; ++c) {
        overfull += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        if ((c - 0x10000) % 257 == 256) {
            overfull += '\xFF';
        }
    }
    const std::vector<std::string> names = {"font.bin", "font.rom"};
    const refusal cases[] = {
        {"no arguments", 256, {}, 1, usage("the font and the output file are missing"), ""},
        {"one name", 256, {"font.bin"}, 1, usage("the output file is missing after the font font.bin"), ""},
        {"--show and one name",
         256,
         {"--show", "font.bin"},
         1,
         usage("the output file is missing after the font font.bin"),
         ""},
        {"three names",
         256,
         {"font.bin", "font.rom", "x"},
         1,
         usage("x is one name too many: one font (or three: 8, 14 and 16 lines high) and the output file come last"),
         ""},
        {"an option that is none",
         256,
         {"--compress", "font.bin", "font.rom"},
         1,
         usage("--compress is not an option"),
         ""},
        {"--once and --resident",
         256,
         {"--once", "--resident", "font.bin", "font.rom"},
         1,
         usage("--resident and --once cannot both be given"),
         ""},
        {"--show twice",
         256,
         {"--show", "--resident", "--show", "font.bin", "font.rom"},
         1,
         usage("--show is given twice"),
         ""},
        {"--codepage twice",
         256,
         {"--codepage", "437", "--codepage", "437", "font.bin", "font.rom"},
         1,
         usage("--codepage is given twice"),
         ""},
        {"--codepage last", 256, {"--codepage"}, 1, usage("--codepage needs a code page after it: " + codepages), ""},
        {"a code page mkfontrom does not know",
         256,
         {"--codepage", "1251", "font.bin", "font.rom"},
         1,
         usage("1251 is not a code page mkfontrom knows: " + codepages),
         ""},
        {"--once and one name",
         256,
         {"--once", "font.bin"},
         1,
         usage("the output file is missing after the font font.bin"),
         ""},
        // Options stand anywhere before "--", as in other Linux commands; after it they are names.
        {"--resident after a name",
         256,
         {"font.bin", "--resident"},
         1,
         usage("the output file is missing after the font font.bin"),
         ""},
        {"--codepage after the names, without its value",
         256,
         {"font.bin", "font.rom", "--codepage"},
         1,
         usage("--codepage needs a code page after it: " + codepages),
         ""},
        {"--codepage=",
         256,
         {"--codepage=", "font.bin", "font.rom"},
         1,
         usage(" is not a code page mkfontrom knows: " + codepages),
         ""},
        {"--show=yes", 256, {"--show=yes", "font.bin", "font.rom"}, 1, usage("--show takes no value"), ""},
        {"a short option that is none", 256, {"-s", "font.bin", "font.rom"}, 1, usage("-s is not an option"), ""},
        {"-- and three names",
         256,
         {"--", "font.bin", "font.rom", "--once"},
         1,
         usage(
             "--once is one name too many: one font (or three: 8, 14 and 16 lines high) and the output file come last"),
         ""},
        {"--pci without the device",
         256,
         {"--pci", "8086", "font.bin", "font.rom"},
         1,
         usage("--pci 8086: the card's vendor and device ID are four hex digits each, as 8086:100E"),
         ""},
        {"--pci of a longer vendor",
         256,
         {"--pci=08086:100E", "font.bin", "font.rom"},
         1,
         usage("--pci 08086:100E: the card's vendor and device ID are four hex digits each, as 8086:100E"),
         ""},
        {"--pci in 0x",
         256,
         {"--pci", "0x8086:100E", "font.bin", "font.rom"},
         1,
         usage("--pci 0x8086:100E: the card's vendor and device ID are four hex digits each, as 8086:100E"),
         ""},
        {"--class of five digits",
         256,
         {"--pci", "8086:100E", "--class", "20000", "font.bin", "font.rom"},
         1,
         usage("--class 20000: a PCI class code is six hex digits, as 020000"),
         ""},
        {"--class without --pci",
         256,
         {"--class", "020000", "font.bin", "font.rom"},
         1,
         usage("--class is the class code of the card that --pci names: give --pci too"),
         ""},
        {"--once and three fonts",
         16 * 256,
         {"--once", "font.bin", "font.bin", "font.bin", "font.rom"},
         1,
         usage("--once loads one font; three heights make a resident ROM"),
         ""},
        {"five names",
         16 * 256,
         {"font.bin", "font.bin", "font.bin", "font.bin", "font.rom"},
         1,
         usage("font.rom is one name too many: one font (or three: 8, 14 and 16 lines high) and the output file "
               "come last"),
         ""},
        {"three fonts of one height",
         16 * 256,
         {"font.bin", "font.bin", "font.bin", "font.rom"},
         2,
         "font.bin: the font is 8x16; the three fonts of a ROM are 8, 14 and 16 lines high, one of each\n",
         ""},
        {"three fonts of a height the BIOS has none of",
         10 * 256,
         {"font.bin", "font.bin", "font.bin", "font.rom"},
         2,
         "font.bin: the font is 8x10; the three fonts of a ROM are 8, 14 and 16 lines high, one of each\n",
         ""},
        {"--once and --all-heights",
         16 * 256,
         {"--once", "--all-heights", "font.bin", "font.rom"},
         1,
         usage("--once loads one font; three heights make a resident ROM"),
         ""},
        {"--all-heights and three fonts",
         16 * 256,
         {"--all-heights", "font.bin", "font.bin", "font.bin", "font.rom"},
         1,
         usage("--all-heights takes the three heights from one font: three fonts need it not"),
         ""},
        {"--all-heights and --size",
         16 * 256,
         {"--all-heights", "--size", "14", "font.bin", "font.rom"},
         1,
         usage("--all-heights takes the sizes 8, 14 and 16: --size cannot be given with it"),
         ""},
        {"--all-heights of a font of one height",
         16 * 256,
         {"--all-heights", "font.bin", "font.rom"},
         2,
         "font.bin: --all-heights takes glyphs 8, 14 and 16 high from the font, and for 8x8 it gives 8x16\n",
         ""},
        {"empty font", 0, names, 2, bad_raw_size(0), ""},
        {"one byte short", 255, names, 2, bad_raw_size(255), ""},
        {"not whole glyphs", 16 * 256 + 1, names, 2, bad_raw_size(16 * 256 + 1), ""},
        {"33-byte glyphs", 33 * 256, {"--show", "font.bin", "font.rom"}, 2, bad_raw_size(33 * 256), ""},
        {"no font file", -1, names, 2, "font.bin: cannot open the font file: No such file or directory\n", ""},
        {"font is a folder", -2, names, 2, "font.bin: the font file is not a regular file\n", ""},
        {"PSF2 of 9-pixel glyphs", -3, names, 2, "font.bin: the font's glyphs are 9 pixels wide; 8 are needed\n",
         psf2_of({.flags = 1, .glyph_bytes = 32, .width = 9}, random_bytes(32 * 256, 13))},
        {"PSF2 of 128 glyphs", -3, names, 2, "font.bin: the font has 128 glyphs; 256 are needed\n",
         psf2_of({.flags = 1, .count = 128}, random_bytes(16 * 128, 14))},
        {"PSF2 of 2^32 - 1 glyphs", -3, names, 2,
         "font.bin: the font's PSF2 header is impossible: it declares 4294967295 glyphs, 68719476752 bytes with the "
         "header, and a font file holds at most 16 MiB\n",
         endless},
        {"PSF1 cut short", -3, names, 2,
         "font.bin: the font file ends inside its glyph table, after 255 of its 256 glyphs\n",
         psf1_8x16.substr(0, psf1_8x16.size() - 1)},
        {"gzip cut short",
         -3,
         {"--show", "font.bin", "font.rom"},
         2,
         "font.bin: the font file's gzip stream is corrupt or cut short\n",
         gzipped(psf1_8x16).substr(0, 100)},
        {"gzip and junk", -3, names, 2,
         "font.bin: the font file goes on after its gzip stream, from byte " +
             std::to_string(font_then_junk.size() - 4) + ", with bytes that are not gzip data\n",
         font_then_junk},
        {"a Unicode table the console cannot take", -3, names, 2,
         "font.bin: the font's Unicode table gives its glyphs 65792 characters; the Linux console takes at most "
         "65535\n",
         overfull},
        {"a code page for a font without a table",
         8 * 256,
         {"--codepage", "866", "font.bin", "font.rom"},
         2,
         "font.bin: the font has no Unicode table, so its glyphs cannot be laid out for code page 866; without "
         "--codepage they keep their own order\n",
         ""},
        {"output in a missing folder",
         256,
         {"font.bin", "none/font.rom"},
         4,
         "Cannot create none/font.rom: No such file or directory\n",
         ""},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        if (c.font_bytes == -3) {
            write_file(dir.file("font.bin"), c.contents);
        } else if (c.font_bytes >= 0) {
            write_file(dir.file("font.bin"), std::string(static_cast<std::size_t>(c.font_bytes), '\x5A'));
        } else if (c.font_bytes == -2) {
            ASSERT_EQ(mkdir(dir.file("font.bin").c_str(), 0755), 0);
        }
        program_run run = mkfontrom(c.arguments, dir);
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(run.out, c.message);
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(file_exists(dir.file("font.rom")));
        EXPECT_FALSE(file_exists(dir.file("x")));
        for (const char* option : {"--once", "--resident", "--show"}) {
            EXPECT_FALSE(file_exists(dir.file(option)));
        }
    }
}

// The options anywhere among the names, "--codepage=CP" as "--codepage CP", and "--" before a
// name that looks like an option (or the name given by a path: ./--once).
TEST(Mkfontrom, ReadsItsCommandLineAsLinuxCommandsDo)
{
    struct line_case {
        std::vector<std::string> arguments;
        const char* output;
        font_rom_kind kind;
        bool show;
    } cases[] = {
        {{"--show", "font.bin", "./--once"}, "--once", font_rom_kind::resident, true},
        {{"font.bin", "--once", "out.rom", "--show"}, "out.rom", font_rom_kind::once, true},
        {{"--codepage=font", "font.bin", "out.rom"}, "out.rom", font_rom_kind::resident, false},
        {{"--once", "--", "font.bin", "--show"}, "--show", font_rom_kind::once, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        temp_dir dir;
        std::string font = random_bytes(8 * 256, 6);
        write_file(dir.file("font.bin"), font);
        program_run run = mkfontrom(c.arguments, dir);
        EXPECT_EQ(run.exit_status, 0) << run.out;
        expect_font_rom(read_file(dir.file(c.output)), font, c.kind, c.show);
    }
}

TEST(Mkfontrom, RefusesToWriteOverTheFontUnderAnyName)
{
    temp_dir dir;
    std::string font = random_bytes(14 * 256, 7);
    write_file(dir.file("font.bin"), font);
    ASSERT_EQ(link(dir.file("font.bin").c_str(), dir.file("hard.bin").c_str()), 0);
    ASSERT_EQ(symlink("font.bin", dir.file("soft.bin").c_str()), 0);
    for (const char* output : {"font.bin", "./font.bin", "hard.bin", "soft.bin"}) {
        SCOPED_TRACE(output);
        program_run run = mkfontrom({"font.bin", output}, dir);
        EXPECT_EQ(run.exit_status, 3);
        EXPECT_EQ(run.out, std::string("The output file ") + output + " is the font file itself\n");
        EXPECT_EQ(read_file(dir.file("font.bin")), font);
    }
}

// `mkfontrom font.rom font.bin`, the names swapped: the ROM is refused as a font before the
// font named as the output is touched.
TEST(Mkfontrom, RefusesAnOptionRomAsTheFontAndLeavesTheFontNamedAfterIt)
{
    temp_dir dir;
    const std::string font = random_bytes(16 * 256, 8);
    write_file(dir.file("font.bin"), font);
    struct swapped_case {
        std::vector<std::string> options;  // of the ROM made first
        bool compressed;                   // the ROM given gzip-compressed
    } cases[] = {{{}, false}, {{"--once", "--show"}, false}, {{}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options) + (c.compressed ? ", gzip" : ""));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"font.bin", "font.rom"});
        ASSERT_EQ(mkfontrom(arguments, dir).exit_status, 0);
        std::string rom = read_file(dir.file("font.rom"));
        if (c.compressed) {
            write_file(dir.file("font.rom"), gzipped(rom));
        }
        program_run run = mkfontrom({"font.rom", "font.bin"}, dir);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.out, "font.rom: the file is an option ROM image (55 AA, a block count of " +
                               std::to_string(rom.size() / 512) + ", in a file of " + std::to_string(rom.size()) +
                               " bytes), not a font; the font comes first, then the ROM to make: mkfontrom <font> "
                               "<outfile>\n");
        EXPECT_EQ(read_file(dir.file("font.bin")), font);
    }
}

TEST(Mkfontrom, RefusesAnOutputItCannotOpenForWriting)
{
    temp_dir dir;
    write_file(dir.file("font.bin"), random_bytes(8 * 256, 8));
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    program_run run = mkfontrom({"font.bin", "folder"}, dir);
    EXPECT_EQ(run.exit_status, 4);
    EXPECT_EQ(run.out, "Cannot create folder: Is a directory\n");
}

// The console is a side channel: with its reader gone (`| true`, `| head -c 1`) or every write
// to it failing, the ROM is written whole and the status is 0.
TEST(Mkfontrom, ALostConsoleChangesNeitherTheRomNorTheStatus)
{
    temp_dir dir;
    write_file(dir.file("font.bin"), random_bytes(16 * 256, 9));
    program_run made = mkfontrom({"font.bin", "font.rom"}, dir);
    ASSERT_EQ(made.exit_status, 0);
    const std::string rom = read_file(dir.file("font.rom"));
    for (long stops_after : {0L, 1L, -1L}) {
        SCOPED_TRACE(stops_after);
        ASSERT_EQ(unlink(dir.file("font.rom").c_str()), 0);
        program_options options;
        if (stops_after >= 0) {
            options.stdout_reader_stops_after = stops_after;
        } else {
            options.stdout_file = "/dev/full";
        }
        program_run run = mkfontrom({"font.bin", "font.rom"}, dir, options);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.out, made.out.substr(0, run.out.size()));
        EXPECT_EQ(read_file(dir.file("font.rom")), rom);
    }
}

// The output is standard output (`mkfontrom font x.rom > x.rom`): the report would go in among
// the ROM's bytes, so it is refused before a byte is written; the refusal is what lands there.
TEST(Mkfontrom, RefusesAnOutputThatIsStandardOutput)
{
    const struct {
        const char* output;
        bool appends;
    } cases[] = {{"x.rom", false}, {"/dev/stdout", false}, {"x.rom", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + (c.appends ? " >> x.rom" : " > x.rom"));
        temp_dir dir;
        write_file(dir.file("font.bin"), random_bytes(16 * 256, 9));
        write_file(dir.file("x.rom"), "held\n");
        program_options options;
        options.stdout_file = dir.file("x.rom");
        options.stdout_appends = c.appends;
        program_run run = mkfontrom({"font.bin", c.output}, dir, options);
        EXPECT_EQ(run.exit_status, 4);
        EXPECT_EQ(read_file(dir.file("x.rom")),
                  std::string(c.appends ? "held\n" : "") + "Cannot create " + c.output + ": it is standard output\n");
    }
}

// A FIFO gets the whole ROM, its reader there from the start or coming late while mkfontrom
// waits for it; a reader that goes away in the middle is a failed write; /dev/null takes the ROM.
TEST(Mkfontrom, WritesTheWholeRomIntoAFifoOrDevNull)
{
    temp_dir dir;
    write_file(dir.file("font.bin"), random_bytes(32 * 256, 9));  // a ROM longer than a pipe's page
    ASSERT_EQ(mkfontrom({"font.bin", "font.rom"}, dir).exit_status, 0);
    const std::string rom = read_file(dir.file("font.rom"));
    ASSERT_GT(rom.size(), 8192U);
    const struct {
        int open_after_ms;
        long stop_after;
        int status;
        std::string out_start;
    } readers[] = {
        {0, -1, 0, "fifo: option ROM of "},
        {300, -1, 0, "fifo: option ROM of "},
        {0, 100, 5, "Cannot write fifo\n"},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(std::to_string(r.open_after_ms) + " ms late, stops after " + std::to_string(r.stop_after));
        fifo_reader reader(dir.file("fifo"), {.open_after_ms = r.open_after_ms, .stop_after = r.stop_after});
        program_options options;
        options.time_limit_seconds = 20;
        program_run run = mkfontrom({"font.bin", "fifo"}, dir, options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, r.status);
        EXPECT_EQ(run.out.rfind(r.out_start, 0), 0U);
        EXPECT_EQ(reader.bytes(), r.stop_after < 0 ? rom : rom.substr(0, 100));
    }
    program_run discarded = mkfontrom({"font.bin", "/dev/null"}, dir);
    EXPECT_EQ(discarded.exit_status, 0);
    EXPECT_EQ(discarded.out.rfind("/dev/null: option ROM of ", 0), 0U);
}

TEST(Mkfontrom, ReportsAFailedWrite)
{
    temp_dir dir;
    write_file(dir.file("font.bin"), random_bytes(16 * 256, 9));
    program_run run = mkfontrom({"font.bin", "/dev/full"}, dir);
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_EQ(run.out, "Cannot write /dev/full\n");
}

}  // namespace
