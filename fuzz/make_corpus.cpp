// Writes the fuzz targets' seed corpus: the worked streams and their inputs, generated inputs
// at the sizes where the packer's window and the reader's limits turn, a font-like input,
// their packed streams (the empty input's is the end marker alone), the longest stream, and
// one malformed stream of each kind; a video BIOS image with the sample font as its 8x16
// table; chip dumps of a few layouts; and fonts in the forms the font reader takes from memory
// (a code page file, a PNG sheet, a BDF, a Windows FNT and FON), of the sample font's glyphs.
// Run: make_corpus fuzz/corpus   (writes fuzz/corpus/unpack, round_trip, vbios_font, chip_dump
// and font_reader)
#include <cstdio>
#include <string>
#include <vector>

#include "bitmap_builders.h"
#include "font_art.h"
#include "font_sheet.h"
#include "pack_helpers.h"
#include "rom_images.h"
#include "sample_inputs.h"
#include "worked_streams.h"

using glyz::max_input_bytes;

namespace {

bool write(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::printf("cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::printf("cannot write %s\n", path.c_str());
    }
    return ok;
}

// 256 glyphs of 8x16 dots: blank rows above and below, bars and stems shared between
// neighbouring codes, blank glyphs for 0 and the space, as in a screen font.
std::string font_like()
{
    std::string font;
    for (unsigned code = 0; code < 256; ++code) {
        for (unsigned row = 0; row < 16; ++row) {
            unsigned dots = 0;
            if (code != 0 && code != 32 && row >= 2 && row <= 13) {
                unsigned stems = 0x81U >> (code & 3U) | (code & 0x10U ? 0x18U : 0U);
                bool bar = row == 2 + (code >> 5) || row == 13 - ((code >> 2) & 3U);
                dots = bar ? 0x7EU >> ((code >> 6) & 1U) : stems;
            }
            font += static_cast<char>(dots);
        }
    }
    return font;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: make_corpus <corpus folder>\n");
        return 1;
    }
    const std::string unpack_dir = std::string(argv[1]) + "/unpack/";
    const std::string round_trip_dir = std::string(argv[1]) + "/round_trip/";
    bool ok = true;

    struct input {
        std::string name;
        std::string bytes;
    };
    std::vector<input> inputs;
    int number = 0;
    for (const auto& w : worked_streams) {
        inputs.push_back({"worked_" + std::to_string(++number), w.input});
    }
    inputs.push_back({"empty", ""});
    inputs.push_back({"font_8x16", font_like()});
    for (std::size_t n : {2U, 255U, 256U, 257U, 8192U, 8193U, 16385U, 17665U, 24577U}) {
        inputs.push_back({"random_" + std::to_string(n), random_bytes(n, static_cast<std::uint32_t>(n))});
    }
    inputs.push_back({"runs_20000", random_runs(20000, 1, 300)});
    inputs.push_back({"near_repeats_20000", near_repeats(20000, 2)});
    inputs.push_back({"every_other_20000", every_other_same(20000, 3)});
    inputs.push_back({"period_8193", periodic(20000, 8193, 4)});
    inputs.push_back({"zero_runs_65520", zero_runs(max_input_bytes)});
    inputs.push_back({"random_65520", random_bytes(max_input_bytes, 65520)});
    for (const auto& in : inputs) {
        ok = write(round_trip_dir + in.name, in.bytes) && ok;
        ok = write(unpack_dir + in.name + ".glz", pack(in.bytes)) && ok;
    }

    const struct {
        const char* name;
        std::string stream;
    } streams[] = {
        {"longest", longest_stream()},
        {"truncated", hex("51 00 61 FF 01 00")},
        {"extra_word_missing", hex("FF BF") + "abcdefghijklmn"},
        {"before_start", hex("01 00 61 FE")},
        {"zero_short_distance", hex("01 00 61 00 01 00 00")},
        {"trailing_bytes", hex("51 00 61 FF 01 00 00 00")},
        {"too_long", stream_builder().literals("a").repeat_last(max_input_bytes - 1).literals("Z").end()},
    };
    for (const auto& s : streams) {
        ok = write(unpack_dir + s.name, s.stream) && ok;
    }

    // 16 KB of option ROM: the sample font as the table at 1000h, which MOV BP, imm16 loads
    // twice, among noise.
    std::string image = random_bytes(16384, 5);
    image.replace(0, 3, std::string("\x55\xAA\x20", 3));
    static unsigned char sample[font_bytes];
    draw_font(sample);
    image.replace(0x1000, font_bytes, reinterpret_cast<const char*>(sample), font_bytes);
    for (std::size_t load : {0x100U, 0x200U}) {
        image.replace(load, 3, std::string("\xBD\x00\x10", 3));
    }
    put_rom_correction_byte(image);
    ok = write(std::string(argv[1]) + "/vbios_font/font_table.rom", image) && ok;

    // Chip dumps: an image padded for a 27C256, written twice, behind FFh, a PCI image and an
    // EFI image, and the even half of the first.
    const std::string dumps = std::string(argv[1]) + "/chip_dump/";
    std::string vga = sound_rom_image(48, 1);
    std::string padded = vga + std::string(8192, '\xFF');
    std::string even;
    for (std::size_t i = 0; i < padded.size(); i += 2) {
        even += padded[i];
    }
    const struct {
        const char* name;
        std::string bytes;
    } chips[] = {
        {"padded", padded},
        {"twice", padded + padded},
        {"at_offset", std::string(8192, '\xFF') + sound_rom_image(16, 2)},
        {"pci_efi",
         pci_rom_image(8, 0x1234, 0x1111, 0, false, 3, 8) + pci_rom_image(256, 0x1234, 0x1111, 3, true, 4, 0)},
        {"even_half", even},
    };
    for (const auto& c : chips) {
        ok = write(dumps + c.name, c.bytes) && ok;
    }

    // Fonts: the sample font's glyphs as a code page file, a sheet, a BDF of a few characters,
    // a FNT and a FON.
    const std::string fonts = std::string(argv[1]) + "/font_reader/";
    const std::string glyphs(reinterpret_cast<const char*>(sample), font_bytes);
    glyph_map few;
    for (char32_t c : {U'0', U'A', U'g', U'\u0416', U'\u2592'}) {
        few[c] = glyphs.substr(static_cast<std::size_t>(c & 0xFF) * 16, 16);
    }
    std::string fnt = fnt_of(glyphs, 16);
    ok = write(fonts + "two_pages.cpi", cpi_of({{437, {16, 8}}, {866, {16}}})) && ok;
    ok = write(fonts + "font.bdf", bdf_of(few, {})) && ok;
    ok = write(fonts + "font.fnt", fnt) && ok;
    ok = write(fonts + "font.fon", fon_of({fnt})) && ok;
    std::FILE* sheet_file = std::fopen((fonts + "sheet.png").c_str(), "wb");
    sheet_table sheet = {sample, 16, 0x73C0};
    ok = sheet_file != nullptr && write_font_sheet(sheet_file, &sheet, 1) && std::fclose(sheet_file) == 0 && ok;
    // The table and beside it its 9-dot view, as vbiosfont show draws a table with a list.
    static const bool replaced[256] = {false, true};
    std::FILE* views_file = std::fopen((fonts + "sheet_views.png").c_str(), "wb");
    const sheet_table with_view[] = {{sample, 16, 0x73C0}, {sample, 16, 0x83C0, replaced}};
    ok = views_file != nullptr && write_font_sheet(views_file, with_view, 2) && std::fclose(views_file) == 0 && ok;
    return ok ? 0 : 1;
}
