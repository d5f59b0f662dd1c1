#include "rom_checksum.h"

#include "open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* open_rom_image(const char* name)
{
    int fd = -1;
    struct stat st {};
    if (open_file_of_kind(name, O_RDWR, false, fd, st) != file_open::ok) {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "rb+");
    if (stream == nullptr) {
        // Only opened: nothing to lose in the close.
        static_cast<void>(close(fd));
    }
    return stream;
}

rom_header_fields read_rom_header(std::FILE* stream)
{
    unsigned char bytes[rom_header_bytes];
    return decode_rom_header(bytes, std::fread(bytes, 1, sizeof bytes, stream));
}

long rom_file_length(std::FILE* stream)
{
    long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) {
        return -1;
    }
    long length = std::ftell(stream);
    return std::fseek(stream, here, SEEK_SET) == 0 ? length : -1;
}

image_sum sum_image(std::FILE* stream, long image_bytes)
{
    std::rewind(stream);
    std::uint8_t sum = 0;
    // A 32-bit count: a 255-block image sums 130559 bytes.
    for (std::int32_t remaining = static_cast<std::int32_t>(image_bytes); remaining > 1; --remaining) {
        int byte = std::fgetc(stream);
        if (byte == EOF) {
            return {false, sum};
        }
        sum = static_cast<std::uint8_t>(sum + byte);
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
