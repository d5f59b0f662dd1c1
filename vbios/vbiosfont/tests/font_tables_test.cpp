// The search for font tables on real images: Debian's VGA BIOS images as they are and with
// other fonts in their tables, other firmware that has no font table, and a 16-bit BIOS built
// here; tables given by hand; the code page 437 shapes; the flag that the init has run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <random>
#include <string>
#include <vector>

#include "font_file.h"
#include "font_tables.h"
#include "option_rom.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "seabios_images.h"
#include "synthetic_bios.h"
#include "vbios_image.h"

namespace {

font_search found;
font_glyphs font;

struct image_bytes {
    std::vector<unsigned char> bytes;
    long first_image = 0;  // block count x 512
};

image_bytes load(const std::string& path)
{
    std::string file = read_file(path);
    image_bytes image;
    image.bytes.assign(file.begin(), file.end());
    if (image.bytes.size() >= 3) {
        image.first_image =
            std::min(static_cast<long>(image.bytes[2]) * rom_block_bytes, static_cast<long>(image.bytes.size()));
    }
    return image;
}

std::string console_font(const std::string& name)
{
    std::string path = "/usr/share/consolefonts/" + name + ".psf.gz";
    EXPECT_EQ(read_font_file(path.c_str(), font), font_status::ok) << path;
    return {reinterpret_cast<const char*>(font.bytes), static_cast<std::size_t>(font_glyph_count * font.height)};
}

struct table_place {
    long offset;
    int height;
};

std::vector<table_place> places_of(const font_search& search)
{
    std::vector<table_place> places;
    places.reserve(static_cast<std::size_t>(search.table_count));
    for (int t = 0; t < search.table_count; ++t) {
        places.push_back({search.tables[t].offset, search.tables[t].height});
    }
    return places;
}

// The tables the search is so sure of.
std::vector<table_place> places_of(const font_search& search, certainty sureness)
{
    std::vector<table_place> places;
    for (int t = 0; t < search.table_count; ++t) {
        if (search.tables[t].sureness == sureness) {
            places.push_back({search.tables[t].offset, search.tables[t].height});
        }
    }
    return places;
}

std::string describe(const std::vector<table_place>& places)
{
    std::string text;
    for (const table_place& p : places) {
        char one[32];
        static_cast<void>(std::snprintf(one, sizeof one, "8x%d at 0x%04lX; ", p.height, p.offset));
        text += one;
    }
    return text;
}

void expect_seabios_tables(const image_bytes& image, const seabios_image& expected)
{
    find_font_tables(image.bytes.data(), image.first_image, found);
    std::vector<table_place> places = places_of(found);
    std::vector<table_place> wanted = {{expected.table_8, 8}, {expected.table_14, 14}, {expected.table_16, 16}};
    EXPECT_EQ(describe(places), describe(wanted));
    ASSERT_EQ(found.alternate_count, 2);
    EXPECT_EQ(found.alternates[0].height, 14);
    EXPECT_EQ(found.alternates[0].offset, expected.alternate_14);
    EXPECT_EQ(found.alternates[0].entries, 0);
    EXPECT_EQ(found.alternates[1].height, 16);
    EXPECT_EQ(found.alternates[1].offset, expected.alternate_16);
    EXPECT_EQ(found.alternates[1].entries, 0);
}

TEST(FontTables, EveryVgaBiosOfDebianWhereTheBiosPutsThem)
{
    for (const seabios_image& expected : seabios_images()) {
        SCOPED_TRACE(expected.name);
        image_bytes image = load(seabios_path(expected));
        ASSERT_EQ(image.first_image, static_cast<long>(image.bytes.size()));
        expect_seabios_tables(image, expected);
        // The code loads each table's offset; the 8x8 table's upper half too.
        EXPECT_GE(found.tables[0].code_references, 3);
        EXPECT_TRUE(found.tables[0].upper_half_referenced);
        EXPECT_GE(found.tables[1].code_references, 3);
        EXPECT_GE(found.tables[2].code_references, 3);
    }
}

// The glyphs of a font in another order: a fixed shuffle of the 256.
std::string shuffled(const std::string& glyphs, int height, unsigned seed)
{
    std::vector<int> order(font_glyph_count);
    for (int c = 0; c < font_glyph_count; ++c) {
        order[static_cast<std::size_t>(c)] = c;
    }
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    std::string out;
    for (int c : order) {
        out += glyphs.substr(static_cast<std::size_t>(c) * static_cast<std::size_t>(height),
                             static_cast<std::size_t>(height));
    }
    return out;
}

TEST(FontTables, FoundAgainWithOtherGlyphsInOtherOrders)
{
    // Latin, Cyrillic in KOI8's order, Greek, Hebrew and Georgian fonts, bold and thin, of the
    // three heights; then each shuffled. Some of these mixes once made a misreading win.
    const std::vector<std::vector<std::string>> mixes = {
        {"Lat15-VGA8", "Lat15-VGA14", "Lat15-VGA16"},
        {"CyrKoi-VGA8", "CyrKoi-VGA14", "CyrKoi-VGA16"},
        {"Greek-VGA8", "Uni2-Fixed14", "Lat2-TerminusBold16"},
        {"Hebrew-VGA8", "Georgian-Fixed14", "FullGreek-TerminusBoldVGA16"},
        {"Lat7-VGA8", "Lat38-VGA14", "Lat38-VGA16"},
        {"CyrKoi-VGA8", "Lat2-VGA14", "Lat2-TerminusBold16"},
        {"Lat2-VGA8", "Lat7-Terminus14", "CyrAsia-TerminusBold16"},
    };
    const char* layouts[] = {"stdvga", "cirrus", "isavga", "bochs-display", "ramfb"};
    for (const seabios_image& expected : seabios_images()) {
        if (std::find(std::begin(layouts), std::end(layouts), expected.name) == std::end(layouts)) {
            continue;  // the same bytes around the tables as stdvga's
        }
        image_bytes original = load(seabios_path(expected));
        for (const auto& mix : mixes) {
            for (bool shuffle : {false, true}) {
                SCOPED_TRACE(expected.name + ": " + mix[0] + " " + mix[1] + " " + mix[2] +
                             (shuffle ? ", shuffled" : ""));
                image_bytes image = original;
                const long offsets[] = {expected.table_8, expected.table_14, expected.table_16};
                const int heights[] = {8, 14, 16};
                for (int i = 0; i < 3; ++i) {
                    std::string glyphs = console_font(mix[static_cast<std::size_t>(i)]);
                    ASSERT_EQ(font.height, heights[i]);
                    if (shuffle) {
                        glyphs = shuffled(glyphs, heights[i], static_cast<unsigned>(i + 1));
                    }
                    std::memcpy(image.bytes.data() + offsets[i], glyphs.data(), glyphs.size());
                }
                expect_seabios_tables(image, expected);
            }
        }
    }
}

std::vector<std::string> option_roms_in(const std::string& folder)
{
    std::vector<std::string> roms;
    DIR* d = opendir(folder.c_str());
    for (const dirent* e = d != nullptr ? readdir(d) : nullptr; e != nullptr; e = readdir(d)) {
        std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        std::string head = read_file(path).substr(0, 3);
        if (head.size() == 3 &&
            is_option_rom_header(decode_rom_header(reinterpret_cast<const unsigned char*>(head.data()), 3))) {
            roms.push_back(path);
        }
    }
    if (d != nullptr) {
        closedir(d);
    }
    std::sort(roms.begin(), roms.end());
    return roms;
}

TEST(FontTables, NoneInFirmwareWithoutFonts)
{
    // ipxe-qemu's network boot ROMs (the efi-*.rom ones carry an EFI image after the first) and
    // qemu-system-data's option ROMs, among them sgabios, a serial console's video BIOS.
    std::vector<std::string> roms = option_roms_in("/usr/lib/ipxe/qemu");
    for (const char* folder : {"/usr/lib/ipxe", "/usr/share/qemu"}) {
        std::vector<std::string> more = option_roms_in(folder);
        roms.insert(roms.end(), more.begin(), more.end());
    }
    EXPECT_GE(roms.size(), 25U) << "ipxe-qemu and qemu-system-data installed?";
    for (const std::string& path : roms) {
        SCOPED_TRACE(path);
        image_bytes image = load(path);
        find_font_tables(image.bytes.data(), image.first_image, found);
        EXPECT_EQ(describe(places_of(found)), "");
        EXPECT_EQ(found.alternate_count, 0);
    }
    // Nor in noise, or in nothing.
    for (const std::string& filler : {random_bytes(65536, 7), std::string(65536, '\0'), zero_runs(65536)}) {
        std::vector<unsigned char> bytes(filler.begin(), filler.end());
        find_font_tables(bytes.data(), static_cast<long>(bytes.size()), found);
        EXPECT_EQ(describe(places_of(found)), "");
    }
}

TEST(FontTables, An8086BiosWithListsOfAlternateGlyphs)
{
    synthetic_bios bios;
    const long at_8 = synthetic_bios::at_8, at_14 = synthetic_bios::at_14, at_16 = synthetic_bios::at_16;
    auto search = [&bios]() { find_font_tables(bios.bytes.data(), static_cast<long>(bios.bytes.size()), found); };
    search();
    EXPECT_EQ(describe(places_of(found)), describe({{at_8, 8}, {at_14, 14}, {at_16, 16}}));
    ASSERT_EQ(found.table_count, 3);
    EXPECT_EQ(found.tables[0].code_references, 2);
    EXPECT_TRUE(found.tables[0].upper_half_referenced);
    ASSERT_EQ(found.alternate_count, 2);
    EXPECT_EQ(found.alternates[0].offset, synthetic_bios::list_14);
    EXPECT_EQ(found.alternates[0].height, 14);
    EXPECT_EQ(found.alternates[0].entries, 3);
    EXPECT_EQ(found.alternates[1].offset, synthetic_bios::list_16);
    EXPECT_EQ(found.alternates[1].height, 16);
    EXPECT_EQ(found.alternates[1].entries, 2);

    // A table the code loads once is not sure: one load may be any constant. (The 8x8 table's
    // upper half counts as a load.) Its glyphs alone make it likely, at its place, but put writes
    // it only when given by hand.
    for (long at : {synthetic_bios::loads_14[1], synthetic_bios::loads_16[1], synthetic_bios::vector_43}) {
        bios.put_word(at, 0x7777);
    }
    search();
    EXPECT_EQ(describe(places_of(found, certainty::sure)), describe({{at_8, 8}}));
    EXPECT_EQ(describe(places_of(found, certainty::likely)), describe({{at_14, 14}, {at_16, 16}}));
    bios.put_word(synthetic_bios::load_8_upper, 0x7777);
    search();
    EXPECT_EQ(describe(places_of(found, certainty::sure)), "");
    EXPECT_EQ(describe(places_of(found, certainty::likely)), describe({{at_8, 8}, {at_14, 14}, {at_16, 16}}));
}

// The layouts met in vendors' BIOSes, built here from the 8086 BIOS above.
TEST(FontTables, VendorsLayouts)
{
    const long at_8 = synthetic_bios::at_8, at_14 = synthetic_bios::at_14, at_16 = synthetic_bios::at_16;
    auto search = [](synthetic_bios& bios) {
        find_font_tables(bios.bytes.data(), static_cast<long>(bios.bytes.size()), found);
    };
    auto lists = []() {
        std::string text;
        for (int a = 0; a < found.alternate_count; ++a) {
            const alternate_table& list = found.alternates[a];
            text += "9x" + std::to_string(list.height) + " at " + std::to_string(list.offset) + " of " +
                    std::to_string(list.entries) + (list.pointed_to ? " named" : "") + (list.sure ? "; " : " unsure; ");
        }
        return text;
    };
    const long codes[] = {'A', 'B'};
    {
        // Reached only through a table of font pointers, in AX=1130h's order: no table loaded,
        // the 9x16 list moved away from its table (the bytes after the table still read as one).
        synthetic_bios bios;
        for (long at : {0x0401L, 0x1001L, 0x0421L, 0x1011L, 0x0411L, 0x0431L}) {
            bios.put_word(at, 0x7777);
        }
        bios.put_list(0x6100, at_16, 16, codes, 2);
        const long pointers[] = {at_14, at_8, at_8 + 0x400, synthetic_bios::list_14, at_16, 0x6100};
        for (int i = 0; i < 6; ++i) {
            bios.put_word(0x1200 + 2 * i, pointers[i]);
        }
        search(bios);
        EXPECT_EQ(describe(places_of(found, certainty::sure)), describe({{at_8, 8}, {at_14, 14}, {at_16, 16}}));
        EXPECT_TRUE(found.tables[1].pointed_to);
        EXPECT_EQ(lists(), "9x14 at 11776 of 3 named; 9x16 at 24832 of 2 named; ");
    }
    {
        // The code loads the 8x8 table's upper half as an 8x14 table's: it is no 8x14 table.
        synthetic_bios bios;
        for (long at : synthetic_bios::loads_14) {
            bios.put_word(at, at_8 + 0x400);
        }
        search(bios);
        for (int t = 0; t < found.table_count; ++t) {
            EXPECT_NE(found.tables[t].offset, at_8 + 0x400) << found.tables[t].height;
        }
        EXPECT_EQ(describe(places_of(found, certainty::sure)), describe({{at_8, 8}, {at_16, 16}}));
    }
    {
        // The 8x8 table pointed at only through its upper half (the INT 1Fh vector and AX=1130h
        // BH=04h), as Tseng's ET2000 BIOS does: the table is found where it begins, not 400h on,
        // told by its space (code 20h) blank where the upper half has a glyph (code A0h, here
        // given a row as code page 437's letter has).
        synthetic_bios bios;
        bios.put_word(synthetic_bios::load_8, at_8 + 0x400);
        bios.put_word(synthetic_bios::vector_43, at_8 + 0x400);
        bios.bytes[static_cast<std::size_t>(at_8 + 0xA0 * 8 + 3)] = 0x3C;
        search(bios);
        EXPECT_EQ(describe(places_of(found, certainty::sure)), describe({{at_8, 8}, {at_14, 14}, {at_16, 16}}));
        EXPECT_TRUE(found.tables[0].upper_half_referenced);
    }
    {
        // Two 8x16 tables that the code loads: neither is sure.
        synthetic_bios bios;
        std::memcpy(bios.bytes.data() + 0x6000, bios.bytes.data() + at_16, 4096);
        bios.put_load(0x1021, 0x6000);
        bios.put_load(0x1031, 0x6000);
        search(bios);
        EXPECT_EQ(describe(places_of(found, certainty::one_of_two)), describe({{at_16, 16}, {0x6000, 16}}));
    }
    {
        // Code after the 8x16 table that reads as a list of one entry (STI, 16 bytes, 00h), and
        // that the code loads: its rows are none of the glyph's, so it is no list.
        synthetic_bios bios;
        bios.bytes[synthetic_bios::list_16] = 0xFB;
        for (long row = 1; row <= 16; ++row) {
            bios.bytes[static_cast<std::size_t>(synthetic_bios::list_16 + row)] =
                static_cast<unsigned char>(0x40 + row);
        }
        bios.bytes[synthetic_bios::list_16 + 17] = 0;
        search(bios);
        EXPECT_EQ(lists(), "9x14 at 11776 of 3; ");
    }
}

TEST(FontTables, TablesGivenByHand)
{
    const seabios_image& stdvga = seabios_images()[0];
    image_bytes image = load(seabios_path(stdvga));
    struct by_hand_case {
        long offset;
        int height;
        by_hand_status status;
        std::string tables;  // after it
    } cases[] = {
        // In place of the found table of its height.
        {0x1000, 16, by_hand_status::ok, "8x8 at 0x91C0; 8x14 at 0x83C0; 8x16 at 0x1000; "},
        // Never over another table, a list or the ROM's own structures.
        {0x8000, 16, by_hand_status::covers_table, ""},
        {0x73A0, 16, by_hand_status::covers_list, ""},
        {0x89D4, 16, by_hand_status::covers_init_flag, ""},
        {0x0000, 8, by_hand_status::covers_header, ""},
        // A height the search never finds, beside the others.
        {0x1000, 12, by_hand_status::ok, "8x8 at 0x91C0; 8x12 at 0x1000; 8x14 at 0x83C0; 8x16 at 0x73C0; "},
        {0x1000, 0, by_hand_status::bad_height, ""},
        {0x1000, 33, by_hand_status::bad_height, ""},
        {-1, 16, by_hand_status::outside_image, ""},
        {39936 - 4095, 16, by_hand_status::outside_image, ""},
    };
    for (const by_hand_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " at " + std::to_string(c.offset));
        find_font_tables(image.bytes.data(), image.first_image, found);
        EXPECT_EQ(add_table_by_hand(found, c.offset, c.height, image.first_image), c.status);
        if (c.status == by_hand_status::ok) {
            EXPECT_EQ(describe(places_of(found)), c.tables);
        }
    }
    // A table must end within 64 KB, where a 16-bit offset reaches.
    std::vector<unsigned char> large(130560, 0x90);
    large[0] = 0x55;
    large[1] = 0xAA;
    large[2] = 255;
    find_font_tables(large.data(), 130560, found);
    EXPECT_EQ(add_table_by_hand(found, 0xF800, 16, 130560), by_hand_status::past_64k);
    EXPECT_EQ(add_table_by_hand(found, 0xF000, 16, 130560), by_hand_status::ok);
}

TEST(FontTables, CodePage437Shapes)
{
    image_bytes stdvga = load(seabios_path(seabios_images()[0]));
    for (auto [offset, height] : {std::pair{0x91C0L, 8}, {0x83C0L, 14}, {0x73C0L, 16}}) {
        EXPECT_TRUE(has_cp437_shapes(stdvga.bytes.data() + offset, height)) << height;
    }
    // Code page 866 keeps the line drawing but has Cyrillic capitals, many the Latin ones' twins,
    // at 80h..9Fh (the sample font); KOI8-R has its line drawing elsewhere.
    std::string sample = read_file(GLYZ_SAMPLE_FONT);
    ASSERT_EQ(sample.size(), 4096U);
    EXPECT_FALSE(has_cp437_shapes(reinterpret_cast<const unsigned char*>(sample.data()), 16));
    std::string koi8 = console_font("CyrKoi-VGA16");
    EXPECT_FALSE(has_cp437_shapes(reinterpret_cast<const unsigned char*>(koi8.data()), 16));
    std::string blank(4096, '\0');
    EXPECT_FALSE(has_cp437_shapes(reinterpret_cast<const unsigned char*>(blank.data()), 16));
}

TEST(FontTables, TheFlagThatTheInitHasRun)
{
    for (const seabios_image& expected : seabios_images()) {
        SCOPED_TRACE(expected.name);
        image_bytes image = load(seabios_path(expected));
        init_flag flag = find_init_flag(image.bytes.data(), image.first_image);
        EXPECT_TRUE(flag.found);
        EXPECT_EQ(flag.offset, expected.init_flag);
        EXPECT_FALSE(flag.set);
        image.bytes[static_cast<std::size_t>(expected.init_flag)] = 1;
        EXPECT_TRUE(find_init_flag(image.bytes.data(), image.first_image).set);
    }
    image_bytes other = load("/usr/lib/ipxe/qemu/pxe-e1000.rom");
    EXPECT_FALSE(find_init_flag(other.bytes.data(), other.first_image).found);
    // A jump whose target lies past the image's end is no entry to follow.
    std::vector<unsigned char> odd = {0x55, 0xAA, 0x01, 0xE9, 0xFF, 0x7F};
    odd.resize(512);
    EXPECT_FALSE(find_init_flag(odd.data(), 512).found);
}

}  // namespace
