#include "codepage_expectation.h"

#include <map>

#include "font_builders.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

// The PC's symbols of 01h..1Fh, then of 7Fh, as the screen shows them.
const std::string pc_symbols = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂";
// Two of them, each followed by the triangle that console fonts list in its place.
const std::string symbol_pairs = "►▶◄◀";

// The bytes converted by the iconv program from the encoding to UTF-32LE, leaving out what it
// cannot convert; the code points, or none with the error set.
std::vector<char32_t> iconv_to_code_points(const std::string& bytes, const std::string& from, std::string& error)
{
    temp_dir dir;
    write_file(dir.file("in"), bytes);
    // -c ends with status 1 when it left something out.
    program_run run =
        run_program({"/bin/sh", "-c", "exec iconv -c -f \"$1\" -t UTF-32LE \"$2\"", "sh", from, dir.file("in")});
    if ((run.exit_status != 0 && run.exit_status != 1) || run.out.size() % 4 != 0) {
        error = "iconv -f " + from + " failed: " + run.err;
        return {};
    }
    std::vector<char32_t> code_points;
    for (std::size_t i = 0; i < run.out.size(); i += 4) {
        auto byte = [&run, i](std::size_t k) {
            return static_cast<char32_t>(static_cast<unsigned char>(run.out[i + k]));
        };
        code_points.push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
    return code_points;
}

}  // namespace

// A PSF1 font as gzip -dc gives it: magic 36 04, mode (1: 512 glyphs, 2 or 4: a table), height,
// the glyphs, then for each glyph 16-bit characters up to FFFFh, a sequence after FFFEh.
console_font read_console_font(const std::string& path)
{
    console_font font;
    std::string& error = font.error;
    const std::string psf = gunzipped_file(path);
    if (psf.size() < 4 || psf.compare(0, 2, "\x36\x04") != 0 || (psf[2] & 6) == 0) {
        error = path + " is not a PSF1 font with a Unicode table (console-setup-linux installed?)";
        return font;
    }
    font.height = static_cast<unsigned char>(psf[3]);
    font.glyph_count = (psf[2] & 1) != 0 ? 512 : 256;
    auto glyph_bytes = static_cast<std::size_t>(font.glyph_count * font.height);
    font.glyphs = psf.substr(4, glyph_bytes);
    long glyph = 0;
    bool sequence = false;
    for (std::size_t at = 4 + glyph_bytes; at + 1 < psf.size() && glyph < font.glyph_count; at += 2) {
        auto value =
            static_cast<char32_t>(static_cast<unsigned char>(psf[at]) | static_cast<unsigned char>(psf[at + 1]) << 8);
        if (value == 0xFFFF) {
            ++glyph;
            sequence = false;
        } else if (value == 0xFFFE) {
            sequence = true;
        } else if (!sequence) {
            font.glyph_of.emplace(value, glyph);  // keeps the first
        }
    }
    if (font.glyphs.size() != glyph_bytes || glyph != font.glyph_count) {
        error = path + " ends inside its glyphs or its table";
    }
    return font;
}

codepage_characters characters_from_iconv(const std::string& iconv_name)
{
    codepage_characters page;
    std::vector<char32_t> symbols = iconv_to_code_points(pc_symbols, "UTF-8", page.error);
    if (symbols.size() != 32) {
        page.error += "the PC's symbols did not convert";
        return page;
    }
    // Every code but the controls, each on a line of its own: a line left empty is a code
    // without a character.
    std::string codes;
    for (int code = 0x20; code < 0x100; ++code) {
        if (code != 0x7F) {
            codes += {static_cast<char>(code), '\n'};
        }
    }
    std::vector<char32_t> converted = iconv_to_code_points(codes, iconv_name, page.error);
    if (!page.error.empty()) {
        return page;
    }
    for (int code = 1; code < 0x20; ++code) {
        page.of_code[code] = symbols[static_cast<std::size_t>(code - 1)];
    }
    page.of_code[0x7F] = symbols[31];
    std::size_t at = 0;
    for (int code = 0x20; code < 0x100; ++code) {
        if (code == 0x7F) {
            continue;
        }
        if (at < converted.size() && converted[at] != U'\n') {
            page.of_code[code] = converted[at++];
        }
        if (at >= converted.size() || converted[at] != U'\n') {
            page.error = "iconv -f " + iconv_name + " gave more than one character for a code";
            return page;
        }
        ++at;
    }
    return page;
}

codepage_characters characters_from_chart(const std::string& base_iconv_name, const std::string& upper_half)
{
    codepage_characters page = characters_from_iconv(base_iconv_name);
    std::vector<char32_t> chart = iconv_to_code_points(upper_half, "UTF-8", page.error);
    if (page.error.empty() && chart.size() != 128) {
        page.error = "the chart holds " + std::to_string(chart.size()) + " characters, not 128";
    }
    for (std::size_t code = 0x80; code < 0x100 && page.error.empty(); ++code) {
        page.of_code[code] = chart[code - 0x80];
    }
    return page;
}

expected_layout expected_codepage_layout(const console_font& font, const codepage_characters& page)
{
    expected_layout layout;
    std::string error;
    static const std::vector<char32_t> pairs = iconv_to_code_points(symbol_pairs, "UTF-8", error);
    auto glyph_of = [&font](char32_t c) {
        auto found = font.glyph_of.find(c);
        return found == font.glyph_of.end() ? -1L : found->second;
    };
    long fallback = glyph_of(0xFFFD) >= 0 ? glyph_of(0xFFFD) : glyph_of(U'?');
    auto height = static_cast<std::size_t>(font.height);
    for (int code = 0; code < 256; ++code) {
        char32_t character = page.of_code[code];
        long glyph = -1;
        if (character != 0) {
            ++layout.characters;
            glyph = glyph_of(character);
            for (std::size_t p = 0; p + 1 < pairs.size() && glyph < 0; p += 2) {
                glyph = pairs[p] == character ? glyph_of(pairs[p + 1]) : -1;
            }
            if (glyph < 0) {
                ++layout.missing;
                layout.missing_codes.push_back(code);
                glyph = fallback;
            }
        }
        layout.glyphs += glyph < 0 ? std::string(height, '\0')
                                   : font.glyphs.substr(static_cast<std::size_t>(glyph) * height, height);
    }
    return layout;
}
