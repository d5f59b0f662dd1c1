#include "rom_grabber.h"

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// "tqb.bin", created or emptied ("wb+"), unless it is the memory source itself (through a link
// or another name): that is found on the file as opened, before anything is truncated. nullptr,
// with the reason, when it cannot be created or is the source.
std::FILE* create_rom_file(const memory_source& memory, const char*& reason)
{
    int fd = open(rom_file_name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    bool known = fstat(fd, &st) == 0;
    std::FILE* rom_file = nullptr;
    if (known && st.st_dev == memory.device && st.st_ino == memory.inode) {
        reason = romdump_text.same_as_source;
    } else {
        // A device or a FIFO has nothing to truncate, as with "wb+".
        if (known && (!S_ISREG(st.st_mode) || ftruncate(fd, 0) == 0)) {
            rom_file = fdopen(fd, "wb+");
        }
        if (rom_file == nullptr) {
            reason = std::strerror(errno);
        }
    }
    if (rom_file == nullptr) {
        // Nothing was written through it.
        static_cast<void>(close(fd));
    }
    return rom_file;
}

}  // namespace

romdump_status grab_video_rom(const char* source)
{
    memory_source memory{};
    memory_open opened = open_physical_memory(source, memory);
    if (opened != memory_open_ok) {
        return cannot_read(source, opened == memory_open_failed ? std::strerror(errno) : romdump_text.not_memory);
    }
    memory_read result = read_physical_memory(memory.fd, rom_base_address, rom_image, rom_header_bytes);
    if (result != memory_read_ok) {
        const char* reason = reason_for(result, romdump_text.no_header);
        close_physical_memory(memory.fd);
        return cannot_read(source, reason);
    }
    unsigned signature = rom_image[0] | static_cast<unsigned>(rom_image[1]) << 8;
    std::size_t block_count = rom_image[2];
    std::size_t image_bytes = block_count * static_cast<std::size_t>(rom_block_bytes);
    // Past the first 64 KB the image goes on at consecutive linear addresses, up to 0xDFDFF.
    result = read_physical_memory(memory.fd, rom_base_address + rom_header_bytes, rom_image + rom_header_bytes,
                                  image_bytes > rom_header_bytes ? image_bytes - rom_header_bytes : 0);
    if (result != memory_read_ok) {
        const char* reason = reason_for(result, romdump_text.short_image);
        close_physical_memory(memory.fd);
        return cannot_read(source, reason);
    }
    close_physical_memory(memory.fd);

    const char* reason = nullptr;
    std::FILE* rom_file = create_rom_file(memory, reason);
    if (rom_file == nullptr) {
        say(romdump_text.cannot_create, reason);
        return romdump_cannot_create;
    }
    if (!is_option_rom_header(static_cast<long>(signature), static_cast<long>(block_count))) {
        say("%s", romdump_text.invalid_rom);
    }
    // A short file is never reported as a success: a failed write fails the run as a failed close does.
    bool written =
        std::fwrite(rom_image, static_cast<std::size_t>(rom_block_bytes), block_count, rom_file) == block_count;
    int write_error = errno;
    bool closed = std::fclose(rom_file) == 0;
    if (!written || !closed) {
        // The first failure is the one to tell.
        say(romdump_text.cannot_write, std::strerror(written ? errno : write_error));
        return romdump_write_failed;
    }
    return romdump_ok;
}
