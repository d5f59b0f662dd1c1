// Bitmap fonts through FreeType: each form of GNU Unifont's glyphs (a BDF cut to each glyph's
// ink and placed by its box, and bdftopcf's PCF and fonttosfnt's OTB of it) against the glyphs
// of unifont.hex and against the PSF font that Debian's bdf2psf makes of the same BDF; Debian's
// own PCF, OTB and TTF fonts against the console fonts made from the same designs; a Windows
// FNT; and the refusals, each with what the font holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bitmap_builders.h"
#include "codepage_expectation.h"
#include "font_builders.h"
#include "font_file.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

const std::string unifont_hex = "/usr/share/unifont/unifont.hex";
const std::string x_fonts = "/usr/share/fonts/X11/misc/";
const std::string terminus_otb = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const std::string terminus_ttf = "/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf";
const std::string unifont_otf = "/usr/share/fonts/opentype/unifont/unifont.otf";

font_glyphs font;

std::string glyph_bytes(const font_glyphs& f, int glyph)
{
    auto height = static_cast<std::size_t>(f.height);
    return {reinterpret_cast<const char*>(f.bytes) + static_cast<std::size_t>(glyph) * height, height};
}

// Reads the font at path once for each group of up to 250 of the characters, each group asked
// for, and gives each character's glyph; a character the font lacks is left out. The reading
// must succeed at the size given.
glyph_map read_characters(const std::string& path, const std::vector<char32_t>& characters, int size = 0)
{
    glyph_map read;
    for (std::size_t first = 0; first < characters.size(); first += 250) {
        std::vector<char32_t> group(characters.begin() + static_cast<long>(first),
                                    characters.begin() + static_cast<long>(std::min(first + 250, characters.size())));
        font_request request;
        request.size = size;
        request.characters = group.data();
        request.character_count = static_cast<int>(group.size());
        font_status status = read_font_file(path.c_str(), request, font);
        EXPECT_EQ(status, font_status::ok) << path << ": " << font_status_text(status, font);
        if (status != font_status::ok) {
            return read;
        }
        for (char32_t c : group) {
            int glyph = glyph_of(font, c);
            if (glyph >= 0) {
                read[c] = glyph_bytes(font, glyph);
            }
        }
    }
    return read;
}

// The characters whose glyphs differ between the two, each at most once: the first few by name.
std::string differences(const glyph_map& expected, const glyph_map& got)
{
    std::string list;
    int count = 0;
    for (const auto& [c, rows] : expected) {
        auto found = got.find(c);
        if (found == got.end() || found->second != rows) {
            if (++count <= 8) {
                char name[16];
                static_cast<void>(std::snprintf(name, sizeof name, " U+%04X%s", static_cast<unsigned>(c),
                                                found == got.end() ? "(missing)" : ""));
                list += name;
            }
        }
    }
    return count == 0 ? "" : std::to_string(count) + " differ:" + list;
}

std::vector<char32_t> keys_of(const glyph_map& glyphs)
{
    std::vector<char32_t> keys;
    for (const auto& entry : glyphs) {
        keys.push_back(entry.first);
    }
    return keys;
}

// The characters that console-setup's Uni2 fonts hold, out of unifont.hex's 8-wide glyphs.
glyph_map unifont_console_set(const glyph_map& hex)
{
    glyph_map set;
    std::string list = read_file("/usr/share/bdf2psf/fontsets/Uni2.512");
    for (std::size_t at = list.find("U+"); at != std::string::npos; at = list.find("U+", at + 2)) {
        auto c = static_cast<char32_t>(std::stoul(list.substr(at + 2, 4), nullptr, 16));
        auto found = hex.find(c);
        if (found != hex.end() && c >= 0x20) {
            set[c] = found->second;
        }
    }
    return set;
}

// A PSF font's glyph for the first character of each glyph's entry, by the font reader. The
// others are the characters that bdf2psf lets a glyph stand for too (U+2501 for U+2500's).
glyph_map psf_characters(const std::string& path)
{
    glyph_map read;
    font_status status = read_font_file(path.c_str(), font);
    EXPECT_EQ(status, font_status::ok) << path;
    int previous = -1;
    for (int i = 0; i < font.unicode_count; ++i) {
        if (font.unicode[i].glyph != previous) {
            read.emplace(font.unicode[i].code_point, glyph_bytes(font, font.unicode[i].glyph));
        }
        previous = font.unicode[i].glyph;
    }
    return read;
}

TEST(bitmap_fonts, UnifontAsBdfPcfAndOtbShowsTheGlyphsOfItsHexSourceAndOfBdf2psf)
{
    const glyph_map hex = unifont_hex_glyphs(unifont_hex);
    ASSERT_GT(hex.size(), 5000U) << "unifont's unifont.hex is needed";
    const glyph_map set = unifont_console_set(hex);
    ASSERT_GT(set.size(), 400U);
    temp_dir dir;
    const std::string cropped = bdf_of(set, {});
    write_file(dir.file("cropped.bdf"), cropped);
    write_file(dir.file("cells.bdf"), bdf_of(set, {.crop = false}));
    const std::string pcf = pcf_of_bdf(cropped);
    ASSERT_NE(pcf, "") << "bdftopcf (xfonts-utils) is needed";
    write_file(dir.file("cropped.pcf"), pcf);
    write_file(dir.file("cropped.pcf.gz"), gzipped(pcf));
    const std::string otb = otb_of_bdf(cropped);
    ASSERT_NE(otb, "") << "fonttosfnt (xfonts-utils) is needed";
    write_file(dir.file("cropped.otb"), otb);
    for (const char* name : {"cropped.bdf", "cells.bdf", "cropped.pcf", "cropped.pcf.gz", "cropped.otb"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(differences(set, read_characters(dir.file(name), keys_of(set))), "");
        EXPECT_EQ(font.height, 16);
        EXPECT_EQ(font.clipped_glyphs, 0);
    }
    // bdf2psf places the glyphs of the cut BDF on its own: the same glyphs for the characters
    // of its table.
    program_run made = run_program(
        {"bdf2psf", "--fb", dir.file("cropped.bdf"), "/usr/share/bdf2psf/standard.equivalents",
         "/usr/share/bdf2psf/ascii.set+/usr/share/bdf2psf/fontsets/Uni2.512", "512", dir.file("bdf2psf.psf")});
    ASSERT_EQ(made.exit_status, 0) << "bdf2psf is needed: " << made.err;
    glyph_map by_bdf2psf = psf_characters(dir.file("bdf2psf.psf"));
    ASSERT_GT(by_bdf2psf.size(), 400U);
    glyph_map ours = read_characters(dir.file("cropped.bdf"), keys_of(by_bdf2psf));
    glyph_map blank_where_missing;
    for (const auto& [c, rows] : by_bdf2psf) {
        if (set.count(c) != 0) {
            blank_where_missing[c] = rows;
        }
    }
    EXPECT_EQ(differences(blank_where_missing, ours), "");
}

TEST(bitmap_fonts, DebiansUnifontPcfShowsItsHexGlyphs)
{
    const glyph_map hex = unifont_hex_glyphs(unifont_hex);
    ASSERT_FALSE(hex.empty()) << "unifont's unifont.hex is needed";
    // Latin, Greek, Cyrillic, Hebrew, the box drawing and block characters.
    glyph_map wanted;
    for (const auto& [c, rows] : hex) {
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x600) || (c >= 0x2500 && c < 0x25A0)) {
            wanted[c] = rows;
        }
    }
    EXPECT_EQ(differences(wanted, read_characters(x_fonts + "unifont.pcf.gz", keys_of(wanted))), "");
    EXPECT_EQ(font.format, font_format::pcf);
    EXPECT_TRUE(font.compressed);
}

TEST(bitmap_fonts, UnifontsOutlinesOnTheirPixelGridShowItsHexGlyphs)
{
    // unifont.otf draws each pixel of unifont.hex as a square of its outlines, 16 pixels to the
    // em: at --size 16 they are rendered back to those pixels.
    const glyph_map hex = unifont_hex_glyphs(unifont_hex);
    ASSERT_FALSE(hex.empty()) << "unifont's unifont.hex is needed";
    // The characters of 437 and 866 (Latin, Cyrillic, the PC's symbols, box drawing, blocks).
    glyph_map wanted;
    for (const std::string page : {"CP437", "CP866"}) {
        const codepage_characters characters = characters_from_iconv(page);
        ASSERT_EQ(characters.error, "");
        for (char32_t c : characters.of_code) {
            if (hex.count(c) != 0) {
                wanted[c] = hex.at(c);
            }
        }
    }
    ASSERT_GT(wanted.size(), 300U);
    EXPECT_EQ(differences(wanted, read_characters(unifont_otf, keys_of(wanted), 16)), "");
    EXPECT_EQ(font.format, font_format::sfnt);
    EXPECT_EQ(font.strike_size, 16);
}

TEST(bitmap_fonts, TerminusAsPcfOtbAndTtfShowsWhatItsConsoleFontsShow)
{
    // console-setup's Terminus fonts were made from the same BDF design by bdf2psf.
    struct terminus_case {
        std::string path;
        int size;
        std::string console_font;
    } cases[] = {
        {x_fonts + "ter-u16n_unicode.pcf.gz", 0, "Uni2-Terminus16.psf.gz"},
        {x_fonts + "ter-u14n_unicode.pcf.gz", 0, "Uni2-Terminus14.psf.gz"},
        {x_fonts + "ter-u16b_unicode.pcf.gz", 0, "Uni2-TerminusBold16.psf.gz"},
        {terminus_otb, 16, "Uni2-Terminus16.psf.gz"},
        {terminus_otb, 14, "Uni2-Terminus14.psf.gz"},
        {terminus_ttf, 16, "Uni2-Terminus16.psf.gz"},
    };
    // TerminusTTF is Terminus 4.46, the console fonts a later version, which redrew a few.
    const std::string ttf_redrawn = "7 differ: U+007E U+011C U+011E U+0120 U+02DB U+0432 U+0434";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " --size " + std::to_string(c.size));
        glyph_map console = psf_characters("/usr/share/consolefonts/" + c.console_font);
        ASSERT_GT(console.size(), 400U);
        glyph_map read = read_characters(c.path, keys_of(console), c.size);
        glyph_map shared;  // the characters of the console font that the other form has too
        for (const auto& [character, rows] : console) {
            if (read.count(character) != 0) {
                shared[character] = rows;
            }
        }
        EXPECT_GT(shared.size(), console.size() * 9 / 10);
        EXPECT_EQ(differences(shared, read), c.path == terminus_ttf ? ttf_redrawn : "");
        EXPECT_EQ(font.clipped_glyphs, 0);
    }
}

// Every character of a bitmap-only font's Unicode map at one size, drawn the plain way through
// FreeType: FT_Load_Char rendering to monochrome, each glyph placed by its bitmap's top below
// the strike's ascent; glyphs of another advance left out.
glyph_map rendered_by_freetype(const std::string& path, int size)
{
    glyph_map drawn;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        ADD_FAILURE() << "FreeType does not open " << path;
        return drawn;
    }
    for (int s = 0; s < face->num_fixed_sizes; ++s) {
        if (face->available_sizes[s].height == size) {
            EXPECT_EQ(FT_Select_Size(face, s), 0);
        }
    }
    long ascent = face->size->metrics.ascender / 64;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 || face->glyph->advance.x != 8 * 64) {
            continue;
        }
        const FT_Bitmap& b = face->glyph->bitmap;
        std::string cell(static_cast<std::size_t>(size), '\0');
        for (unsigned row = 0; row < b.rows; ++row) {
            long y = ascent - face->glyph->bitmap_top + static_cast<long>(row);
            for (unsigned column = 0; column < b.width; ++column) {
                long x = face->glyph->bitmap_left + static_cast<long>(column);
                unsigned byte = b.buffer[static_cast<long>(row) * b.pitch + column / 8];
                if (((byte >> (7 - column % 8)) & 1U) != 0 && y >= 0 && y < size && x >= 0 && x < 8) {
                    cell[static_cast<std::size_t>(y)] =
                        static_cast<char>(cell[static_cast<std::size_t>(y)] | (0x80 >> x));
                }
            }
        }
        drawn[static_cast<char32_t>(c)] = cell;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return drawn;
}

TEST(bitmap_fonts, EveryGlyphOfTerminusOtbAsFreeTypeDrawsIt)
{
    for (int size : {14, 16}) {
        SCOPED_TRACE(size);
        glyph_map drawn = rendered_by_freetype(terminus_otb, size);
        ASSERT_GT(drawn.size(), 1000U);
        EXPECT_EQ(differences(drawn, read_characters(terminus_otb, keys_of(drawn), size)), "");
    }
}

TEST(bitmap_fonts, AWindowsFntGivesItsGlyphsInItsOwnOrder)
{
    const std::string glyphs = glyph_table(256, 14, 7);
    temp_dir dir;
    write_file(dir.file("cells.fnt"), fnt_of(glyphs, 14));
    ASSERT_EQ(read_font_file(dir.file("cells.fnt").c_str(), font), font_status::ok)
        << font_status_text(read_font_file(dir.file("cells.fnt").c_str(), font), font);
    EXPECT_EQ(font.format, font_format::winfnt);
    EXPECT_EQ(font.height, 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.bytes), glyphs.size()), glyphs);
    // The OEM character set is no Unicode: the font's order is all it says.
    EXPECT_FALSE(has_unicode_table(font));
}

TEST(bitmap_fonts, AWindowsFonGivesTheFontOfTheSizeAsked)
{
    const std::string glyphs14 = glyph_table(256, 14, 11);
    const std::string glyphs16 = glyph_table(256, 16, 12);
    temp_dir dir;
    write_file(dir.file("cells.fon"), fon_of({fnt_of(glyphs14, 14), fnt_of(glyphs16, 16)}));
    for (const auto& [size, glyphs] : {std::pair{14, glyphs14}, std::pair{16, glyphs16}}) {
        SCOPED_TRACE(size);
        font_request request;
        request.size = size;
        font_status status = read_font_file(dir.file("cells.fon").c_str(), request, font);
        ASSERT_EQ(status, font_status::ok) << font_status_text(status, font);
        EXPECT_EQ(font.format, font_format::winfnt);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.bytes), glyphs.size()), glyphs);
    }
    EXPECT_EQ(read_font_file(dir.file("cells.fon").c_str(), font), font_status::choose_size);
    EXPECT_EQ(std::string(font_status_text(font_status::choose_size, font)),
              "the font holds bitmaps of several sizes, so give one with --size; its sizes: 14 (8 wide), 16 (8 wide)");
}

TEST(bitmap_fonts, EachRefusalSaysWhatTheFontHolds)
{
    temp_dir dir;
    const std::string terminus_sizes = "12 (6 wide), 14 (8 wide), 16 (8 wide), 18 (10 wide), 20 (10 wide), "
                                       "22 (11 wide), 24 (12 wide), 28 (14 wide), 32 (16 wide)";
    write_file(dir.file("broken.bdf"), "STARTFONT 2.1\nFONT broken\nCHARS 1\n");
    write_file(dir.file("broken.pcf"), std::string("\x01"
                                                   "fcp\x40\x00\x00\x00",
                                                   8) +
                                           std::string(600, '\x7F'));
    struct refusal {
        std::string path;
        int size;
        font_status status;
        std::string text;
    } cases[] = {
        {terminus_otb, 0, font_status::choose_size,
         "the font holds bitmaps of several sizes, so give one with --size; its sizes: " + terminus_sizes},
        {terminus_otb, 15, font_status::no_such_size,
         "the font has no bitmaps 15 pixels high; its sizes: " + terminus_sizes},
        {terminus_otb, 18, font_status::not_8_wide_at_size,
         "the font's glyphs are 10 pixels wide at size 18; 8 are needed; its sizes: " + terminus_sizes},
        {x_fonts + "10x20.pcf.gz", 0, font_status::not_8_wide_at_size,
         "the font's glyphs are 10 pixels wide at size 20; 8 are needed; its sizes: 20 (10 wide)"},
        {x_fonts + "8x13.pcf.gz", 16, font_status::no_such_size,
         "the font has no bitmaps 16 pixels high; its sizes: 13 (8 wide)"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16, font_status::outline_only,
         "the font is drawn in outlines only, without bitmaps, and they lie on whole pixels at no size of 1 to 32; "
         "only bitmap fonts (BDF, PCF, FNT, FON, and TrueType or OpenType fonts with bitmap strikes) and outline "
         "fonts drawn on a pixel grid are read"},
        {unifont_otf, 15, font_status::off_pixel_grid,
         "the font is drawn in outlines, without bitmaps, and at size 15 they do not lie on whole pixels; they do "
         "at the sizes: 16 (8 wide), 32 (16 wide)"},
        {unifont_otf, 0, font_status::outline_needs_size,
         "the font is drawn in outlines, without bitmaps, so give its size in pixels with --size; they lie on whole "
         "pixels at the sizes: 16 (8 wide), 32 (16 wide)"},
        {unifont_otf, 32, font_status::not_8_wide_at_size,
         "the font's glyphs are 16 pixels wide at size 32; 8 are needed; its sizes: 16 (8 wide), 32 (16 wide)"},
        {dir.file("broken.bdf"), 0, font_status::not_a_font,
         "the font file begins as a BDF font does, and FreeType does not read it as one (error 179)"},
        {dir.file("broken.pcf"), 0, font_status::not_a_font,
         "the font file begins as a PCF font does, and FreeType does not read it as one (error 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " --size " + std::to_string(c.size));
        font_request request;
        request.size = c.size;
        font_status status = read_font_file(c.path.c_str(), request, font);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(font_status_text(status, font), c.text);
        EXPECT_EQ(font.glyph_count, 0);
    }
}

TEST(bitmap_fonts, RawGlyphsThatBeginAsABitmapFontDoesStayRawGlyphs)
{
    // 256 glyphs of 16 rows whose first rows happen to read "MZ", "STARTFONT " or a TrueType
    // version: FreeType takes none of them, and their length is a raw font's.
    temp_dir dir;
    for (const std::string& start : {std::string("MZ"), std::string("STARTFONT "), std::string("\x00\x01\x00\x00", 4),
                                     std::string("\x00\x02\x00\x10\x00\x00", 6)}) {
        SCOPED_TRACE(start);
        std::string glyphs = start + glyph_table(256, 16, 3).substr(start.size());
        write_file(dir.file("raw.bin"), glyphs);
        ASSERT_EQ(read_font_file(dir.file("raw.bin").c_str(), font), font_status::ok);
        EXPECT_EQ(font.format, font_format::raw);
        EXPECT_EQ(glyph_bytes(font, 0), glyphs.substr(0, 16));
    }
}

TEST(bitmap_fonts, PixelsOutsideTheCellAreLeftOutAndCounted)
{
    // An 8x8 BDF (ascent 6) whose A reaches two rows above the cell's top, and whose B is 9
    // pixels wide: A is clipped, B not taken.
    const std::string bdf = "STARTFONT 2.1\nFONT -test-clip-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                            "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 6\n"
                            "FONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
                            "CHARS 4\n"
                            "STARTCHAR zero\nENCODING 48\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -2\nBITMAP\n"
                            "3C\n42\n42\n42\n42\n3C\n00\n00\nENDCHAR\n"
                            "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 2 8 3 0\nBITMAP\n"
                            "C0\n40\n40\n40\n40\n40\n40\nC0\nENDCHAR\n"
                            "STARTCHAR B\nENCODING 66\nSWIDTH 500 0\nDWIDTH 9 0\nBBX 9 1 0 0\nBITMAP\n"
                            "FF80\nENDCHAR\n"
                            // The fuzzer found it: a box without BITMAP gave a bitmap without bits.
                            "STARTCHAR C\nENCODING 67\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 7 6 0 0\nENDCHAR\n"
                            "ENDFONT\n";
    temp_dir dir;
    write_file(dir.file("clip.bdf"), bdf);
    ASSERT_EQ(read_font_file(dir.file("clip.bdf").c_str(), font), font_status::ok);
    EXPECT_EQ(font.height, 8);
    EXPECT_EQ(glyph_bytes(font, '0'), std::string("\x3C\x42\x42\x42\x42\x3C\x00\x00", 8));
    // Rows 0..7 of A's box lie 8 down to 1 above the baseline: the top two above the cell.
    EXPECT_EQ(glyph_bytes(font, 'A'), std::string("\x08\x08\x08\x08\x08\x18\x00\x00", 8));
    EXPECT_EQ(font.clipped_glyphs, 1);
    EXPECT_EQ(font.other_width_glyphs, 1);
    EXPECT_EQ(glyph_of(font, U'B'), -1);
    EXPECT_EQ(glyph_bytes(font, 'C'), std::string(8, '\0'));
}

}  // namespace
