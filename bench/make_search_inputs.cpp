// Writes the images that vbiosfont's search is timed on into a folder: video BIOS images of 255
// blocks (130560 bytes, the most a header declares) whose bytes are made to cost the search the
// most, from the stdvga image of Debian's seabios package. Each sums to 0.
#include <cstdio>
#include <string>

#include "option_rom.h"
#include "sample_inputs.h"

namespace {

bool write(const std::string& path, std::string bytes)
{
    bytes.resize(static_cast<std::size_t>(max_rom_bytes), '\0');
    bytes[0] = '\x55';
    bytes[1] = '\xAA';
    bytes[2] = static_cast<char>(max_rom_blocks);
    auto* b = reinterpret_cast<unsigned char*>(bytes.data());
    put_correction_byte(b, max_rom_bytes);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string word(long value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// MOV AX, imm16 with value, as often as fits in bytes.
std::string loads_of(long value, std::size_t bytes)
{
    std::string out;
    while (out.size() + 3 <= bytes) {
        out += '\xB8' + word(value);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::printf("usage: make_search_inputs <vgabios-stdvga.bin> <folder>\n");
        return 1;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::string stdvga;
    for (int c = in != nullptr ? std::fgetc(in) : EOF; c != EOF; c = std::fgetc(in)) {
        stdvga += static_cast<char>(c);
    }
    if (in == nullptr || std::fclose(in) != 0 || stdvga.size() != 39936) {
        std::printf("cannot read the stdvga image %s\n", argv[1]);
        return 1;
    }
    const std::string dir = argv[2];
    const std::size_t rest = static_cast<std::size_t>(max_rom_bytes) - stdvga.size();
    // Every offset loaded once, and the stdvga image's tables copied over the first 64 KB.
    std::string every_offset;
    for (long v = 0; every_offset.size() + 3 <= static_cast<std::size_t>(max_rom_bytes); v = (v + 1) & 0xFFFF) {
        every_offset += '\xB8' + word(v);
    }
    std::string glyphs_everywhere = every_offset;
    for (std::size_t at = 0x1000; at + 0x2800 < 0x10000; at += 0x2800) {
        glyphs_everywhere.replace(at, 0x2800, stdvga, 0x73C0, 0x2800);
    }
    // Glyphs over the first 64 KB, and as many of their offsets as fit loaded twice each.
    std::string twice_loaded = glyphs_everywhere.substr(0, 0x10000);
    for (long v = 0x1000; twice_loaded.size() + 6 <= static_cast<std::size_t>(max_rom_bytes); ++v) {
        twice_loaded += '\xB8' + word(v) + '\xB8' + word(v);
    }
    // Pairs of words that read as an 8x8 table's offset and its upper half's, pointing at glyphs.
    std::string pointer_bait = stdvga;
    for (std::size_t at = stdvga.size(); at + 4 <= static_cast<std::size_t>(max_rom_bytes); at += 4) {
        pointer_bait += word(0x91C0) + word(0x95C0);
    }
    // 9-dot lists' codes and rows around each table: the 8x16 glyphs again, each after its code.
    std::string list_bait = stdvga;
    for (long code = 1; code < 256 && list_bait.size() + 17 <= static_cast<std::size_t>(max_rom_bytes); ++code) {
        list_bait += static_cast<char>(code) + stdvga.substr(static_cast<std::size_t>(0x73C0 + code * 16), 16);
    }
    list_bait += loads_of(0x73C0 + 0x1000, rest / 2);
    const struct {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"stdvga_loads.rom", stdvga + loads_of(0x99C0, rest)},
        {"every_offset.rom", every_offset},
        {"glyphs_everywhere.rom", glyphs_everywhere},
        {"twice_loaded.rom", twice_loaded},
        {"pointer_bait.rom", pointer_bait},
        {"list_bait.rom", list_bait},
        {"random.rom", random_bytes(static_cast<std::size_t>(max_rom_bytes), 5)},
        {"zero.rom", std::string()},
    };
    for (const auto& input : inputs) {
        if (!write(dir + "/" + input.name, input.bytes)) {
            std::printf("cannot write %s/%s\n", dir.c_str(), input.name);
            return 1;
        }
    }
    return 0;
}
