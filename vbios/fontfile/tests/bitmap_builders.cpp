#include "bitmap_builders.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "font_builders.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

std::string le16(unsigned value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string le32(unsigned long value)
{
    return le16(static_cast<unsigned>(value & 0xFFFF)) + le16(static_cast<unsigned>(value >> 16));
}

std::string hex_byte(unsigned value)
{
    char text[4];
    static_cast<void>(std::snprintf(text, sizeof text, "%02X", value & 0xFF));
    return text;
}

int hex_digit(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
}

// One glyph as BDF writes it: its box (width, height, and the offsets of its bottom left pixel
// from the origin on the baseline), then its rows.
std::string bdf_char(char32_t character, const std::string& rows, const bdf_shape& shape)
{
    int top = 0;
    int bottom = shape.height - 1;
    int left = 0;
    int right = 7;
    if (shape.crop) {
        unsigned ink = 0;
        top = shape.height;
        bottom = -1;
        for (int y = 0; y < shape.height; ++y) {
            auto row = static_cast<unsigned char>(rows[static_cast<std::size_t>(y)]);
            ink |= row;
            if (row != 0) {
                top = top < y ? top : y;
                bottom = y;
            }
        }
        if (ink == 0) {
            top = bottom = shape.ascent - 1;  // a blank glyph: one blank pixel on the baseline
            left = right = 0;
        } else {
            left = 0;
            while ((ink & (0x80U >> left)) == 0) {
                ++left;
            }
            right = 7;
            while ((ink & (0x80U >> right)) == 0) {
                --right;
            }
        }
    }
    char text[160];
    static_cast<void>(std::snprintf(
        text, sizeof text, "STARTCHAR U+%04X\nENCODING %u\nSWIDTH 500 0\nDWIDTH 8 0\nBBX %d %d %d %d\nBITMAP\n",
        static_cast<unsigned>(character), static_cast<unsigned>(character), right - left + 1, bottom - top + 1, left,
        shape.ascent - 1 - bottom));
    std::string out = text;
    for (int y = top; y <= bottom; ++y) {
        auto row = static_cast<unsigned char>(rows[static_cast<std::size_t>(y)]);
        out += hex_byte((static_cast<unsigned>(row) << left) & 0xFF) + "\n";
    }
    return out + "ENDCHAR\n";
}

std::string tool_output(const std::vector<std::string>& tool, const std::string& input)
{
    temp_dir dir;
    write_file(dir.file("in.bdf"), input);
    std::vector<std::string> argv = tool;
    argv.push_back("-o");
    argv.push_back(dir.file("out"));
    argv.push_back(dir.file("in.bdf"));
    program_run run = run_program(argv);
    return run.exit_status == 0 ? read_file(dir.file("out")) : "";
}

}  // namespace

glyph_map unifont_hex_glyphs(const std::string& path)
{
    glyph_map glyphs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.size() - colon - 1 != 32) {
            continue;  // a glyph 16 pixels wide
        }
        auto character = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        std::string rows;
        for (std::size_t i = colon + 1; i + 1 < line.size(); i += 2) {
            rows += static_cast<char>(hex_digit(line[i]) << 4 | hex_digit(line[i + 1]));
        }
        glyphs[character] = rows;
    }
    return glyphs;
}

std::string bdf_of(const glyph_map& glyphs, const bdf_shape& shape)
{
    char head[512];
    static_cast<void>(std::snprintf(head, sizeof head,
                                    "STARTFONT 2.1\n"
                                    "FONT -test-cells-medium-r-normal--%d-%d0-75-75-c-80-%s-%s\n"
                                    "SIZE %d 75 75\n"
                                    "FONTBOUNDINGBOX 8 %d 0 %d\n"
                                    "STARTPROPERTIES 7\n"
                                    "FONT_ASCENT %d\nFONT_DESCENT %d\nPIXEL_SIZE %d\nSPACING \"C\"\nAVERAGE_WIDTH 80\n"
                                    "CHARSET_REGISTRY \"%s\"\nCHARSET_ENCODING \"%s\"\n"
                                    "ENDPROPERTIES\nCHARS %zu\n",
                                    shape.height, shape.height, shape.registry.c_str(), shape.encoding.c_str(),
                                    shape.height, shape.height, shape.ascent - shape.height, shape.ascent,
                                    shape.height - shape.ascent, shape.height, shape.registry.c_str(),
                                    shape.encoding.c_str(), glyphs.size()));
    std::string font = head;
    for (const auto& [character, rows] : glyphs) {
        font += bdf_char(character, rows, shape);
    }
    return font + "ENDFONT\n";
}

std::string fnt_of(const std::string& glyphs, int height, int charset)
{
    constexpr unsigned header_bytes = 118;
    constexpr unsigned codes = 256;
    constexpr unsigned entries = codes + 1;  // and the sentinel after the last
    const unsigned bitmaps_at = header_bytes + entries * 4;
    const unsigned face_at = bitmaps_at + codes * static_cast<unsigned>(height);
    const std::string face = "Cells";
    const unsigned size = face_at + static_cast<unsigned>(face.size()) + 1;
    std::string copyright(60, '\0');
    std::string font = le16(0x0200) + le32(size) + copyright;
    font += le16(0);                                      // a raster font
    font += le16(static_cast<unsigned>(height * 3 / 4));  // points at 96 dpi
    font += le16(96) + le16(96);
    font += le16(static_cast<unsigned>(height - height / 8));  // ascent
    font += le16(0) + le16(0);                                 // leading
    font += std::string(3, '\0');                              // italic, underline, strike-out
    font += le16(400);
    font += static_cast<char>(charset);
    font += le16(8) + le16(static_cast<unsigned>(height));  // pixel width, height
    font += static_cast<char>(0x30);                        // fixed pitch, modern
    font += le16(8) + le16(8);                              // average and largest width
    font += std::string{'\x00', '\xFF', '?', ' '};          // first, last, default, break
    font += le16(8 * codes / 8);                            // bytes a row of the whole strip
    font += le32(0) + le32(face_at) + le32(0) + le32(bitmaps_at);
    font += '\0';
    for (unsigned code = 0; code < entries; ++code) {
        font +=
            le16(code < codes ? 8 : 0) + le16(bitmaps_at + std::min(code, codes - 1) * static_cast<unsigned>(height));
    }
    font += glyphs.substr(0, codes * static_cast<std::size_t>(height));
    return font + face + '\0';
}

std::string fon_of(const std::vector<std::string>& fnts)
{
    constexpr unsigned mz_bytes = 64;
    constexpr unsigned ne_bytes = 64;
    constexpr unsigned shift = 4;  // resources lie at multiples of 16
    constexpr unsigned font_resource = 0x8008;
    std::string file = "MZ" + std::string(mz_bytes - 6, '\0') + le32(mz_bytes);
    unsigned table_at = ne_bytes;  // from the NE header's start
    unsigned table_bytes = 2 + 8 + 12 * static_cast<unsigned>(fnts.size()) + 2;
    unsigned names_at = table_at + table_bytes;
    std::string ne = "NE" + std::string(0x22, '\0') + le16(table_at) + le16(names_at);
    ne += std::string(ne_bytes - ne.size(), '\0');
    // After the resident names (one empty name), each font at the next multiple of 16.
    unsigned at = mz_bytes + names_at + 1;
    std::string table = le16(shift) + le16(font_resource) + le16(static_cast<unsigned>(fnts.size())) + le32(0);
    std::string fonts;
    for (std::size_t f = 0; f < fnts.size(); ++f) {
        unsigned start = (at + 15) / 16 * 16;
        fonts += std::string(start - at, '\0') + fnts[f];
        unsigned length = (static_cast<unsigned>(fnts[f].size()) + 15) / 16;
        table += le16(start >> shift) + le16(length) + le16(0x1C30) + le16(0x8001 + static_cast<unsigned>(f)) + le32(0);
        at = start + static_cast<unsigned>(fnts[f].size());
    }
    table += le16(0);
    return file + ne + table + '\0' + fonts;
}

std::string cpi_glyphs(int number, int height)
{
    return glyph_table(256, height, number * 40 + height);
}

std::string cpi_of(const std::vector<cpi_page_fonts>& pages, bool nt)
{
    constexpr unsigned file_header = 23;
    constexpr unsigned entry_bytes = 28;
    std::string file = std::string("\xFF") + (nt ? "FONT.NT" : "FONT   ") + std::string(8, '\0') + le16(1) + '\x01' +
                       le32(file_header);
    file += le16(static_cast<unsigned>(pages.size()));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        auto entry = static_cast<unsigned>(file.size());
        std::string fonts;
        for (int height : pages[p].heights) {
            fonts += std::string{static_cast<char>(height), 8, 0, 0} + le16(256) + cpi_glyphs(pages[p].number, height);
        }
        unsigned info = entry + entry_bytes;
        unsigned next = info + 6 + static_cast<unsigned>(fonts.size());
        unsigned base = nt ? entry : 0;
        file += le16(entry_bytes) + le32(p + 1 < pages.size() ? next - base : 0) + le16(1) + "EGA     " +
                le16(static_cast<unsigned>(pages[p].number)) + std::string(6, '\0') + le32(info - base);
        file +=
            le16(1) + le16(static_cast<unsigned>(pages[p].heights.size())) + le16(static_cast<unsigned>(fonts.size()));
        file += fonts;
    }
    return file;
}

std::string pcf_of_bdf(const std::string& bdf)
{
    return tool_output({"bdftopcf"}, bdf);
}

std::string otb_of_bdf(const std::string& bdf)
{
    return tool_output({"fonttosfnt", "-b"}, bdf);
}
