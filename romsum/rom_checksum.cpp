#include "rom_checksum.h"

rom_header_fields read_rom_header(std::FILE* stream)
{
    unsigned char bytes[rom_header_bytes];
    return decode_rom_header(bytes, std::fread(bytes, 1, sizeof bytes, stream));
}

image_sum sum_image(std::FILE* stream, long image_bytes)
{
    std::rewind(stream);
    // A block at a time through the stream: an image of 255 blocks is more than a small data
    // segment holds, and only its sum is wanted.
    unsigned char block[rom_block_bytes];
    std::uint8_t sum = 0;
    for (long left = image_bytes - 1; left > 0;) {
        auto wanted = static_cast<std::size_t>(left < rom_block_bytes ? left : rom_block_bytes);
        std::size_t got = std::fread(block, 1, wanted, stream);
        sum = static_cast<std::uint8_t>(sum + byte_sum(block, static_cast<long>(got)));
        if (got < wanted) {
            return {false, sum};
        }
        left -= static_cast<long>(got);
    }
    return {true, sum};
}

int write_correction(std::FILE* stream, long image_bytes, std::uint8_t correction)
{
    // The seek also turns the stream from reading to writing.
    bool written = std::fseek(stream, image_bytes - 1, SEEK_SET) == 0 && std::fputc(correction, stream) != EOF;
    // The byte waits in the stream's buffer; the close writes it to the file.
    int closed = std::fclose(stream);
    return written && closed == 0 ? 0 : -1;
}
