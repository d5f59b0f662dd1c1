#include "font_rom.h"

#include <cstring>

#include "embedded_code.h"
#include "file_stream.h"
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

font_load load_font_file(const char* path, unsigned char (&glyphs)[max_font_bytes])
{
    std::FILE* in = open_input(path);
    if (in == nullptr) {
        return {raw_font_status::unreadable, 0, -1};
    }
    long length = stream_length(in);
    if (length <= 0 || length > max_font_bytes || length % glyph_count != 0) {
        static_cast<void>(std::fclose(in));  // only read: nothing to lose
        return {raw_font_status::bad_length, 0, length};
    }
    std::size_t read = std::fread(glyphs, 1, static_cast<std::size_t>(length), in);
    bool read_ok = read == static_cast<std::size_t>(length) && std::ferror(in) == 0;
    if (std::fclose(in) != 0 || !read_ok) {
        return {raw_font_status::unreadable, 0, length};
    }
    return {raw_font_status::ok, length / glyph_count, length};
}

font_rom build_font_rom(const unsigned char* glyphs, long height, bool show)
{
    std::memset(image, 0, sizeof image);
    std::memcpy(image, font_rom_init, static_cast<std::size_t>(font_rom_init_bytes));
    image[glyph_height_offset] = static_cast<unsigned char>(height);
    image[show_flag_offset] = show ? 1 : 0;

    // The packer writes to a stream: the room after the code serves as one. It is given no
    // progress sink, so it shows nothing: its lines are not this program's.
    long font_bytes = height * glyph_count;
    long room = max_rom_bytes - font_rom_init_bytes - 1;  // the correction byte stays free
    std::FILE* packed = fmemopen(image + font_rom_init_bytes, static_cast<std::size_t>(room), "wb");
    long packed_bytes = -1;
    if (packed != nullptr) {
        packed_bytes = glyz::compress_optimal(glyphs, font_bytes, packed);
    }
    bool packed_closed = close_stream(packed);
    if (packed_bytes < 0 || !packed_closed) {
        return {0, 0};
    }
    long used = font_rom_init_bytes + packed_bytes + 1;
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
