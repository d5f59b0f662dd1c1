#include "font_rom.h"

#include <cstring>

#include "embedded_code.h"
#include "optimal_parser.h"

namespace {

unsigned char image[max_rom_bytes];

}  // namespace

font_rom_kind rom_kind_for(font_rom_kind asked, long height)
{
    return is_bios_font_height(height) || asked == font_rom_kind::all_heights ? asked : font_rom_kind::once;
}

font_rom_code init_code(font_rom_kind kind, long height, bool show)
{
    struct resident_code {
        long height;
        font_rom_code plain;
        font_rom_code shown;
    };
    static const resident_code resident[] = {
        {8,
         {font_rom_resident_8, font_rom_resident_8_bytes},
         {font_rom_resident_8_show, font_rom_resident_8_show_bytes}},
        {14,
         {font_rom_resident_14, font_rom_resident_14_bytes},
         {font_rom_resident_14_show, font_rom_resident_14_show_bytes}},
        {16,
         {font_rom_resident_16, font_rom_resident_16_bytes},
         {font_rom_resident_16_show, font_rom_resident_16_show_bytes}},
    };
    if (kind == font_rom_kind::all_heights) {
        return show ? font_rom_code{font_rom_resident_all_show, font_rom_resident_all_show_bytes}
                    : font_rom_code{font_rom_resident_all, font_rom_resident_all_bytes};
    }
    if (rom_kind_for(kind, height) == font_rom_kind::resident) {
        for (const resident_code& code : resident) {
            if (code.height == height) {
                return show ? code.shown : code.plain;
            }
        }
    }
    return show ? font_rom_code{font_rom_once_show, font_rom_once_show_bytes}
                : font_rom_code{font_rom_once, font_rom_once_bytes};
}

long resident_kb(long height)
{
    const unsigned char* code = init_code(font_rom_kind::resident, height, false).bytes + resident_code_bytes_offset;
    long block_bytes = (code[0] | code[1] << 8) + height * font_glyph_count;
    return (block_bytes + 1023) / 1024;
}

long all_heights_kb()
{
    const unsigned char* code = init_code(font_rom_kind::all_heights, 0, false).bytes + resident_code_bytes_offset;
    long block_bytes = (code[0] | code[1] << 8) + all_heights_font_bytes;
    return (block_bytes + 1023) / 1024;
}

namespace {

// Packs the font bytes (font_bytes of them) into the image right after its code, then puts the
// PCI data structure when asked, sets the block count and puts the correction byte last.
font_rom finish_font_rom(font_rom_code code, const unsigned char* font, long font_bytes, font_rom_kind kind,
                         const pci_card* pci)
{
    // The font is packed straight into the room after the code. No progress sink: the
    // packer's lines are not this program's.
    long pci_room = pci != nullptr ? pci_data_bytes + 3 : 0;  // and its alignment
    long room = max_rom_bytes - code.length - pci_room - 1;   // the correction byte stays free
    long packed_bytes = glyz::compress_optimal(font, font_bytes, glyz::memory_sink(image + code.length, room));
    if (packed_bytes < 0) {
        return {0, 0, kind};
    }
    long used = code.length + packed_bytes;
    long pci_at = (used + 3) / 4 * 4;  // the PCI data structure on a multiple of 4, after the stream
    if (pci != nullptr) {
        used = pci_at + pci_data_bytes;
    }
    used += 1;
    long blocks = (used + rom_block_bytes - 1) / rom_block_bytes;
    image[rom_block_count_offset] = static_cast<unsigned char>(blocks);
    if (pci != nullptr) {
        put_pci_data(image, pci_at, *pci, blocks);
    }
    put_correction_byte(image, blocks * rom_block_bytes);
    return {blocks * rom_block_bytes, packed_bytes, kind};
}

}  // namespace

font_rom build_font_rom(const unsigned char* glyphs, long height, font_rom_kind kind, bool show, const pci_card* pci)
{
    kind = rom_kind_for(kind, height);
    font_rom_code code = init_code(kind, height, show);
    std::memset(image, 0, sizeof image);
    std::memcpy(image, code.bytes, static_cast<std::size_t>(code.length));
    image[glyph_height_offset] = static_cast<unsigned char>(height);
    // A resident ROM shows that its font outlasts what a program calls.
    unsigned calls = kind == font_rom_kind::resident ? show_calls : 0;
    image[show_flag_offset] = static_cast<unsigned char>(show ? show_grid | calls : 0);
    return finish_font_rom(code, glyphs, height * font_glyph_count, kind, pci);
}

font_rom build_all_heights_rom(const unsigned char* glyphs, bool show, const pci_card* pci)
{
    font_rom_code code = init_code(font_rom_kind::all_heights, 0, show);
    std::memset(image, 0, sizeof image);
    std::memcpy(image, code.bytes, static_cast<std::size_t>(code.length));
    image[glyph_height_offset] = static_cast<unsigned char>(all_heights[0]);
    image[show_flag_offset] = static_cast<unsigned char>(show ? show_grid | show_calls | show_heights : 0);
    return finish_font_rom(code, glyphs, all_heights_font_bytes, font_rom_kind::all_heights, pci);
}

const unsigned char* font_rom_image()
{
    return image;
}

int write_font_rom(std::FILE* output, long image_bytes)
{
    auto n = static_cast<std::size_t>(image_bytes);
    bool written = std::fwrite(image, 1, n, output) == n;
    // The close writes out what the stream still holds: its failure is a failed write too.
    bool closed = std::fclose(output) == 0;
    return written && closed ? 0 : -1;
}
