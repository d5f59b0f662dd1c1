// The console fonts that README and the manual pages recommend, measured by the library's own
// layout: for its code page each lacks no character (or the ones the text says), and none draws
// a letter with one of the BIOS's box-drawing glyphs. Debian's 8-line VGA fonts give Г, П and Ф
// the glyphs of ├, ╨ and ╓, so "ГДЕ ПОТОМ" shows as "├ДЕ ╨ОТОМ" in an 80x50 text mode: the
// layout cannot see that, so the recommendation must.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <string>

#include "codepage.h"
#include "font_file.h"
#include "run_program.h"

namespace {

// QEMU's VGA BIOS from Debian's seabios package: its tables are in code page 437's order, so
// codes B3h..DAh are its box-drawing glyphs.
const std::string stdvga = "/usr/share/seabios/vgabios-stdvga.bin";
constexpr int first_box_code = 0xB3;
constexpr int last_box_code = 0xDA;

long bios_table_offset(int height)
{
    return height == 8 ? 0x91C0 : height == 14 ? 0x83C0 : height == 16 ? 0x73C0 : -1;
}

struct measured {
    int missing;          // characters of the code page the font lacks
    std::string boxed;    // letters whose glyph is one of the BIOS's box-drawing glyphs, in UTF-8
    std::string problem;  // why nothing could be measured
};

std::string utf8_of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        s += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    return s;
}

measured measure(const std::string& font_path, codepage page, const std::string& bios)
{
    static font_glyphs font;
    static unsigned char glyphs[font_glyph_count * max_glyph_height];
    static codepage_report report;
    if (read_font_file(font_path.c_str(), font) != font_status::ok) {
        return {0, "", "cannot read " + font_path};
    }
    long table = bios_table_offset(font.height);
    if (table < 0 || map_font_to_codepage(font, page, glyphs, report) != codepage_status::ok) {
        return {0, "", "no BIOS table of its height, or no layout"};
    }
    const auto h = static_cast<std::size_t>(font.height);
    measured result{report.missing, "", ""};
    for (int code = 1; code < font_glyph_count; ++code) {
        char32_t c = report.character[code];
        if (report.is_missing[code] || c == 0 || std::iswalpha(static_cast<wint_t>(c)) == 0) {
            continue;
        }
        std::string glyph(reinterpret_cast<const char*>(glyphs) + static_cast<std::size_t>(code) * h, h);
        for (int box = first_box_code; box <= last_box_code; ++box) {
            if (bios.compare(static_cast<std::size_t>(table) + static_cast<std::size_t>(box) * h, h, glyph) == 0) {
                result.boxed += utf8_of(c);
                break;
            }
        }
    }
    return result;
}

struct recommendation {
    codepage page;
    const char* font;  // in /usr/share/consolefonts
    int missing;
    const char* boxed;
};

const recommendation recommendations[] = {
    // README's worked session and the tables of fonts for Russian text.
    {codepage::cp866, "FullCyrSlav-VGA8", 0, ""},
    {codepage::cp866, "Uni2-VGA14", 0, ""},
    {codepage::cp866, "FullCyrSlav-VGA16", 0, ""},
    {codepage::koi8_r, "FullCyrSlav-VGA8", 0, ""},
    {codepage::koi8_r, "Uni2-VGA14", 0, ""},
    {codepage::koi8_r, "FullCyrSlav-VGA16", 0, ""},
    // The quick start's font, which looks unlike the BIOS's own: it lacks å, ì, Å and ò.
    {codepage::cp437, "FullGreek-Terminus16", 4, ""},
    {codepage::cp437, "FullGreek-VGA16", 4, ""},
    {codepage::cp437, "Uni2-VGA14", 6, ""},
    // The table's other rows.
    {codepage::cp850, "Uni2-VGA14", 1, ""},
    {codepage::cp850, "Vietnamese-Terminus16", 0, ""},
    {codepage::cp852, "Uni2-VGA8", 0, ""},
    {codepage::cp852, "Uni2-VGA14", 0, ""},
    {codepage::cp855, "FullCyrSlav-VGA8", 0, ""},
    {codepage::cp855, "FullCyrSlav-VGA14", 0, ""},
    {codepage::cp855, "FullCyrSlav-VGA16", 0, ""},
    {codepage::cp857, "Uni2-VGA8", 0, ""},
    {codepage::cp857, "Uni2-VGA14", 0, ""},
    {codepage::cp869, "FullGreek-VGA16", 0, ""},
    {codepage::cp869, "Uni2-VGA14", 2, ""},
    {codepage::cp737, "FullGreek-VGA14", 0, ""},
    {codepage::cp737, "FullGreek-VGA16", 0, ""},
    // What the pages say against these: the measure finds the fault.
    {codepage::cp866, "CyrKoi-VGA8", 21, "ГПФ"},
    {codepage::cp866, "Uni2-VGA8", 0, "ГПФ"},
    {codepage::cp866, "CyrKoi-VGA16", 23, ""},
    {codepage::cp437, "Uni2-VGA8", 5, "ΓΣΦΘΩ"},
    {codepage::cp737, "FullGreek-VGA8", 0, "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΆΈΉΊΌΎΏΪ"},
};

TEST(recommended_fonts, LackNoCharacterAndDrawNoLetterAsABoxDrawingGlyph)
{
    const std::string bios = read_file(stdvga);
    if (bios.empty() || !std::filesystem::exists(DEBIAN_CONSOLE_FONTS)) {
        GTEST_SKIP() << "skipped: Debian's seabios or console-setup-linux fonts are not installed";
    }
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const auto& r : recommendations) {
        SCOPED_TRACE(std::string(r.font) + " for " + codepage_name(r.page));
        measured m = measure(std::string(DEBIAN_CONSOLE_FONTS) + "/" + r.font + ".psf.gz", r.page, bios);
        ASSERT_EQ(m.problem, "");
        EXPECT_EQ(m.missing, r.missing);
        EXPECT_EQ(m.boxed, r.boxed);
    }
    static_cast<void>(std::setlocale(LC_CTYPE, "C"));
}

}  // namespace
