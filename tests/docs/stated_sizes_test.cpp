// The sizes that the sources' heads, README, docs/ and the manual pages state (of the unpack
// routines, the font ROMs' codes, the room they leave in 4 blocks and the resident handler,
// the sample font's ROMs, the packed video BIOS's init code) against what the build makes. Each
// statement is found by a pattern in its text, so a change of size only needs the texts
// updated, and a failure names the file and line that went stale; a pattern that finds nothing
// fails too, so a reworded text cannot drop out of the check.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "font_rom.h"
#include "run_program.h"
#include "vbios_pack.h"

namespace {

struct statement {
    std::string file;     // from the source folder
    std::string pattern;  // its group 1 is the number stated
};

struct stated_size {
    std::string what;
    long built;  // what the build makes
    std::vector<statement> statements;
};

long file_bytes(const std::string& path)
{
    std::string bytes = read_file(path);
    return bytes.empty() ? -1 : static_cast<long>(bytes.size());
}

// The sizes that come with the sample font: its ROMs and its packed length.
struct sample_roms {
    font_rom resident;
    font_rom once;
    font_rom resident_shown;
};

sample_roms build_sample_roms()
{
    std::string glyphs = read_file(GLYZ_SAMPLE_FONT);
    const auto* bytes = reinterpret_cast<const unsigned char*>(glyphs.data());
    long height = static_cast<long>(glyphs.size()) / font_glyph_count;
    return {build_font_rom(bytes, height, font_rom_kind::resident, false),
            build_font_rom(bytes, height, font_rom_kind::once, false),
            build_font_rom(bytes, height, font_rom_kind::resident, true)};
}

long code_bytes(font_rom_kind kind, long height, bool show)
{
    return init_code(kind, height, show).length;
}

// What a ROM of 4 blocks leaves for the packed font besides the code and the correction byte.
long four_block_room(font_rom_kind kind, long height)
{
    return 4 * rom_block_bytes - 1 - code_bytes(kind, height, false);
}

// The previous vector and the handler, which a resident block holds before the glyphs.
long resident_handler_bytes(long height, font_rom_kind kind = font_rom_kind::resident)
{
    font_rom_code code = init_code(kind, height, false);
    return code.bytes[resident_code_bytes_offset] | long{code.bytes[resident_code_bytes_offset + 1]} << 8;
}

TEST(StatedSizes, EveryTextStatesTheSizesTheBuildMakes)
{
    sample_roms sample = build_sample_roms();
    ASSERT_GT(sample.resident.image_bytes, 0);
    ASSERT_GT(sample.once.image_bytes, 0);
    ASSERT_GT(sample.resident_shown.image_bytes, 0);
    const std::string small_docs = R"(unpack_small\b[^0-9]*?\b([0-9]+) bytes)";
    const std::string fast_docs = R"(unpack_fast\b[^0-9]*?\b([0-9]+) bytes)";
    const std::string handler = R"(\(([0-9]+) bytes; [0-9]+ for an 8x8 font\))";
    const std::string handler_8 = R"(([0-9]+) for an 8x8 font\))";
    const font_rom_kind once = font_rom_kind::once;
    const font_rom_kind resident = font_rom_kind::resident;
    const std::string resident_16 = R"(resident in ([0-9]+) KB)";
    const stated_size sizes[] = {
        {"unpack_small's size",
         file_bytes(GLYZ_UNPACK_SMALL_BIN),
         {{"vbios/unpack_small.asm", R"(^; .* as possible: ([0-9]+) bytes)"}, {"docs/bios.md", small_docs}}},
        {"unpack_fast's size",
         file_bytes(GLYZ_UNPACK_FAST_BIN),
         {{"vbios/unpack_fast.asm", R"(^; .* as possible: ([0-9]+) bytes)"}, {"docs/bios.md", fast_docs}}},
        {"the load-once ROM's code",
         code_bytes(once, 16, false),
         {{"vbios/mkfontrom/font_rom_once.asm", R"(^; Size: ([0-9]+) bytes without)"},
          {"docs/bios.md", R"(^\| load-once \| ([0-9]+) \|)"},
          {"man/mkfontrom.1", R"(([0-9]+) in a load-once ROM)"}}},
        {"the load-once ROM's code with --show",
         code_bytes(once, 16, true),
         {{"vbios/mkfontrom/font_rom_once.asm", R"(--show code, ([0-9]+) with it)"},
          {"docs/bios.md", R"(^\| load-once `--show` \| ([0-9]+) \|)"},
          {"man/mkfontrom.1", R"(and [0-9]+ and ([0-9]+) with)"}}},
        {"the resident 8x16 ROM's code",
         code_bytes(resident, 16, false),
         {{"vbios/mkfontrom/font_rom_resident.asm", R"(^; Size: ([0-9]+) bytes for an 8x16 font)"},
          {"docs/bios.md", R"(^\| resident, 8x14 or 8x16 \| ([0-9]+) \|)"},
          {"man/mkfontrom.1", R"(takes ([0-9]+) bytes in a resident ROM)"}}},
        {"the resident 8x14 ROM's code, as the 8x16 one's",
         code_bytes(resident, 14, false),
         {{"docs/bios.md", R"(^\| resident, 8x14 or 8x16 \| ([0-9]+) \|)"}}},
        {"the resident 8x8 ROM's code",
         code_bytes(resident, 8, false),
         {{"docs/bios.md", R"(^\| resident, 8x8 \| ([0-9]+) \|)"}, {"man/mkfontrom.1", R"(\(([0-9]+) for 8x8\))"}}},
        {"the resident 8x16 ROM's code with --show",
         code_bytes(resident, 16, true),
         {{"vbios/mkfontrom/font_rom_resident.asm", R"(--show code, ([0-9]+) with it)"},
          {"docs/bios.md", R"(^\| resident `--show`, 8x16 \| ([0-9]+) \|)"},
          {"man/mkfontrom.1", R"(and ([0-9]+) and [0-9]+ with)"}}},
        {"the room for a resident 8x16 font in 4 blocks",
         four_block_room(resident, 16),
         {{"docs/bios.md", R"(^\| resident, 8x14 or 8x16 \| [0-9]+ \| ([0-9]+) \|)"},
          {"man/mkfontrom.1", R"(8x16 font may pack to ([0-9]+) bytes)"}}},
        {"the room for a resident 8x8 font in 4 blocks",
         four_block_room(resident, 8),
         {{"docs/bios.md", R"(^\| resident, 8x8 \| [0-9]+ \| ([0-9]+) \|)"}}},
        {"the room for a load-once font in 4 blocks",
         four_block_room(once, 16),
         {{"docs/bios.md", R"(^\| load-once \| [0-9]+ \| ([0-9]+) \|)"},
          {"man/mkfontrom.1", R"(a load-once one to ([0-9]+))"}}},
        {"the room for a resident 8x16 --show font in 4 blocks",
         4 * rom_block_bytes - 1 - code_bytes(resident, 16, true),
         {{"docs/bios.md", R"(^\| resident `--show`, 8x16 \| [0-9]+ \| ([0-9]+) \|)"}}},
        {"the room for a load-once --show font in 4 blocks",
         4 * rom_block_bytes - 1 - code_bytes(once, 16, true),
         {{"docs/bios.md", R"(^\| load-once `--show` \| [0-9]+ \| ([0-9]+) \|)"}}},
        {"the resident handler and its data",
         resident_handler_bytes(16),
         {{"vbios/mkfontrom/font_rom_resident.asm", R"(holds the ([0-9]+) bytes of the previous)"},
          {"docs/bios.md", handler},
          {"man/mkfontrom.1", handler}}},
        {"the resident handler and its data of an 8x8 font",
         resident_handler_bytes(8),
         {{"docs/bios.md", handler_8}, {"man/mkfontrom.1", handler_8}}},
        {"the resident block of an 8x8 font, in KB",
         resident_kb(8),
         {{"docs/bios.md", R"(([0-9]+) KB for an 8x8 font)"}, {"man/mkfontrom.1", R"(([0-9]+) KB for an 8x8 font)"}}},
        {"the resident block of an 8x14 font, in KB",
         resident_kb(14),
         {{"docs/bios.md", R"(([0-9]+) KB for 8x14)"}, {"man/mkfontrom.1", R"(([0-9]+) KB for 8x14)"}}},
        {"the resident block of an 8x16 font, in KB",
         resident_kb(16),
         {{"docs/bios.md", R"(([0-9]+) KB for 8x16)"},
          {"docs/bios.md", resident_16},
          {"man/mkfontrom.1", R"(([0-9]+) KB for 8x16)"},
          {"man/mkfontrom.1", resident_16}}},
        {"the sample font packed",
         sample.resident.packed_bytes,
         {{"docs/bios.md", R"(bytes pack to ([0-9]+))"}, {"man/mkfontrom.1", R"(packed to ([0-9]+) bytes)"}}},
        {"the sample font's resident ROM",
         sample.resident.image_bytes,
         {{"docs/bios.md", R"(its resident ROM is ([0-9]+) bytes)"}}},
        {"the sample font's load-once ROM",
         sample.once.image_bytes,
         {{"docs/bios.md", R"(its load-once ROM (?:is )?([0-9]+))"}}},
        {"the sample font's resident --show ROM",
         sample.resident_shown.image_bytes,
         {{"man/mkfontrom.1", R"(option ROM of ([0-9]+) bytes)"}}},
        {"the packed video BIOS's init code with unpack_small",
         packed_init_code_bytes(false),
         {{"vbios/vbiosfont/pack/packed_init.asm", R"(^; Size: ([0-9]+) bytes with unpack_small)"},
          {"docs/bios.md", R"(([0-9]+) bytes with .unpack_small.)"}}},
        {"the packed video BIOS's init code with unpack_fast",
         packed_init_code_bytes(true),
         {{"vbios/vbiosfont/pack/packed_init.asm", R"(^; Size: .*, ([0-9]+) with unpack_fast)"},
          {"docs/bios.md", R"(([0-9]+) with .unpack_fast.)"}}},
        {"the code of the ROM of all three heights",
         code_bytes(font_rom_kind::all_heights, 0, false),
         {{"vbios/mkfontrom/font_rom_resident.asm", R"(([0-9]+) and [0-9]+ for the three heights)"},
          {"docs/bios.md", R"(^\| resident, all three heights \| ([0-9]+) \|)"},
          {"docs/bios.md", R"(the ([0-9]+) of code \()"},
          {"man/mkfontrom.1", R"(([0-9]+) bytes in the ROM of all three heights)"}}},
        {"the code of the ROM of all three heights with --show",
         code_bytes(font_rom_kind::all_heights, 0, true),
         {{"vbios/mkfontrom/font_rom_resident.asm", R"([0-9]+ and ([0-9]+) for the three heights)"},
          {"docs/bios.md", R"(^\| resident `--show`, all three heights \| ([0-9]+) \|)"}}},
        {"the room for the fonts of all three heights in 8 blocks",
         8 * rom_block_bytes - 1 - code_bytes(font_rom_kind::all_heights, 0, false),
         {{"docs/bios.md", R"(^\| resident, all three heights \| [0-9]+ \| ([0-9]+) \|)"},
          {"docs/bios.md", R"(fonts, up to ([0-9]+) bytes)"}}},
        {"the room for the fonts of all three heights with --show in 8 blocks",
         8 * rom_block_bytes - 1 - code_bytes(font_rom_kind::all_heights, 0, true),
         {{"docs/bios.md", R"(^\| resident `--show`, all three heights \| [0-9]+ \| ([0-9]+) \|)"}}},
        {"the handler and its data of the ROM of all three heights",
         resident_handler_bytes(0, font_rom_kind::all_heights),
         {{"vbios/mkfontrom/font_rom_resident.asm", R"(with the three heights ([0-9]+) bytes)"},
          {"docs/bios.md", R"(the handler \(([0-9]+) bytes, with an)"}}},
        {"the block of the ROM of all three heights, in KB",
         all_heights_kb(),
         {{"docs/bios.md", R"(takes ([0-9]+) KB of$)"}, {"man/mkfontrom.1", R"(It takes ([0-9]+) KB of base memory)"}}},
        {"the sample font's resident --show ROM, in blocks",
         sample.resident_shown.image_bytes / rom_block_bytes,
         {{"man/mkfontrom.1", R"(bytes \(([0-9]+) blocks\))"}}},
    };
    for (const stated_size& size : sizes) {
        ASSERT_GT(size.built, 0) << size.what << ": not built";
        for (const statement& s : size.statements) {
            std::ifstream text(std::string(GLYZ_SOURCE_DIR) + "/" + s.file);
            ASSERT_TRUE(text) << s.file;
            const std::regex pattern(s.pattern);
            long found = 0;
            long line_number = 0;
            for (std::string line; std::getline(text, line);) {
                ++line_number;
                for (std::sregex_iterator match(line.begin(), line.end(), pattern), end; match != end; ++match) {
                    ++found;
                    std::string number = (*match)[1].str();
                    EXPECT_EQ(number, std::to_string(size.built))
                        << s.file << ":" << line_number << " states " << number << " for " << size.what
                        << "; the build makes " << size.built << "\n  " << line;
                }
            }
            EXPECT_GT(found, 0) << s.file << " no longer states " << size.what << " in a way /" << s.pattern
                                << "/ finds: update the pattern with the text";
        }
    }
}

}  // namespace
