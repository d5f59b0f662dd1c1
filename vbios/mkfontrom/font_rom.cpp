#include "font_rom.h"

#include <cstring>

#include "embedded_code.h"
#include "optimal_parser.h"
#include "rom_checksum.h"

namespace {

unsigned char image[max_rom_bytes];

// Closes a stream that may not have been opened. True when there was none or it closed.
bool close_stream(std::FILE* stream)
{
    return stream == nullptr || std::fclose(stream) == 0;
}

}  // namespace

font_rom_code init_code(font_rom_kind kind)
{
    return kind == font_rom_kind::resident ? font_rom_code{font_rom_resident, font_rom_resident_bytes}
                                           : font_rom_code{font_rom_init, font_rom_init_bytes};
}

long resident_kb(long height)
{
    const unsigned char* code = font_rom_resident + resident_code_bytes_offset;
    long block_bytes = (code[0] | code[1] << 8) + height * glyph_count;
    return (block_bytes + 1023) / 1024;
}

font_rom build_font_rom(const unsigned char* glyphs, long height, font_rom_kind kind, bool show)
{
    font_rom_code code = init_code(kind);
    std::memset(image, 0, sizeof image);
    std::memcpy(image, code.bytes, static_cast<std::size_t>(code.length));
    image[glyph_height_offset] = static_cast<unsigned char>(height);
    // A resident ROM shows that its font outlasts what a program calls.
    unsigned calls = kind == font_rom_kind::resident ? show_calls : 0;
    image[show_flag_offset] = static_cast<unsigned char>(show ? show_grid | calls : 0);

    // The packer writes to a stream: the room after the code serves as one. It is given no
    // progress sink, so it shows nothing: its lines are not this program's.
    long font_bytes = height * glyph_count;
    long room = max_rom_bytes - code.length - 1;  // the correction byte stays free
    std::FILE* packed = fmemopen(image + code.length, static_cast<std::size_t>(room), "wb");
    long packed_bytes = -1;
    if (packed != nullptr) {
        packed_bytes = glyz::compress_optimal(glyphs, font_bytes, packed);
    }
    bool packed_closed = close_stream(packed);
    if (packed_bytes < 0 || !packed_closed) {
        return {0, 0};
    }
    long used = code.length + packed_bytes + 1;
    long blocks = (used + rom_block_bytes - 1) / rom_block_bytes;
    image[rom_block_count_offset] = static_cast<unsigned char>(blocks);
    return {blocks * rom_block_bytes, packed_bytes};
}

const unsigned char* font_rom_image()
{
    return image;
}

int write_font_rom(std::FILE* output, long image_bytes)
{
    auto n = static_cast<std::size_t>(image_bytes);
    bool written = std::fwrite(image, 1, n, output) == n;
    image_sum sum = written ? sum_image(output, image_bytes) : image_sum{false, 0};
    if (!sum.read_ok) {
        static_cast<void>(std::fclose(output));  // the failure is reported already
        return -1;
    }
    return write_correction(output, image_bytes, correction_byte(sum.sum));
}
