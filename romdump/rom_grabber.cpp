#include "rom_grabber.h"

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "physical_memory.h"
#include "rom_header.h"
#include "romdump_messages.h"

namespace {

// Signature word and block count.
constexpr std::size_t rom_header_bytes = 3;

// The whole image, read before "tqb.bin" is touched, so an unreadable source leaves it as it was.
unsigned char rom_image[max_rom_bytes];

// Prints a message and shows it at once; false when the console fails. Callers let that go:
// the exit status reports the copy, and a run that failed already has its own status.
__attribute__((format(printf, 1, 2))) bool say(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    bool printed = std::vprintf(format, args) >= 0;
    va_end(args);
    return printed && std::fflush(stdout) == 0;
}

romdump_status cannot_read(const char* source, const char* reason)
{
    say(romdump_text.cannot_read, source, reason);
    return romdump_cannot_read;
}

const char* reason_for(memory_read result, const char* early_end)
{
    return result == memory_read_failed ? std::strerror(errno) : early_end;
}

}  // namespace

bool show_information(int argc, char** argv)
{
    if (argc != 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        say("%s", romdump_text.help);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        say("%s", romdump_text.version);
        return true;
    }
    return false;
}

romdump_status grab_video_rom(const char* source)
{
    int memory = open_physical_memory(source);
    if (memory < 0) {
        return cannot_read(source, std::strerror(errno));
    }
    memory_read result = read_physical_memory(memory, rom_base_address, rom_image, rom_header_bytes);
    if (result != memory_read_ok) {
        const char* reason = reason_for(result, romdump_text.no_header);
        close_physical_memory(memory);
        return cannot_read(source, reason);
    }
    unsigned signature = rom_image[0] | static_cast<unsigned>(rom_image[1]) << 8;
    std::size_t block_count = rom_image[2];
    std::size_t image_bytes = block_count * static_cast<std::size_t>(rom_block_bytes);
    // Past the first 64 KB the image goes on at consecutive linear addresses, up to 0xDFDFF.
    result = read_physical_memory(memory, rom_base_address + rom_header_bytes, rom_image + rom_header_bytes,
                                  image_bytes > rom_header_bytes ? image_bytes - rom_header_bytes : 0);
    if (result != memory_read_ok) {
        const char* reason = reason_for(result, romdump_text.short_image);
        close_physical_memory(memory);
        return cannot_read(source, reason);
    }
    close_physical_memory(memory);

    std::FILE* rom_file = std::fopen(rom_file_name, "wb+");
    if (rom_file == nullptr) {
        say(romdump_text.cannot_create, std::strerror(errno));
        return romdump_cannot_create;
    }
    if (!is_option_rom_header(static_cast<long>(signature), static_cast<long>(block_count))) {
        say("%s", romdump_text.invalid_rom);
    }
    // A short file is never reported as a success: a failed write fails the run as a failed close does.
    bool written =
        std::fwrite(rom_image, static_cast<std::size_t>(rom_block_bytes), block_count, rom_file) == block_count;
    bool closed = std::fclose(rom_file) == 0;
    return written && closed ? romdump_ok : romdump_write_failed;
}
