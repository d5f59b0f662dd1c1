#include "rom_grabber.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "open_file.h"
#include "physical_memory.h"
#include "option_rom.h"

namespace {

// The whole image, read before "tqb.bin" is touched, so an unreadable source leaves it as it was.
unsigned char rom_image[max_rom_bytes];

romdump_result ended(romdump_status status, bool header_valid, romdump_reason reason, int error_number = 0)
{
    return {status, header_valid, reason, error_number};
}

romdump_result cannot_read(memory_read result, romdump_reason early_end)
{
    return result == memory_read_failed ? ended(romdump_cannot_read, false, romdump_system_error, errno)
                                        : ended(romdump_cannot_read, false, early_end);
}

// "tqb.bin", created or emptied, unless it is the memory source itself (through a link or
// another name) or standard output: that is found on the file as opened, before anything is
// emptied. A FIFO waits for its reader. nullptr, with the reason, when it cannot be created.
std::FILE* create_rom_file(const memory_source& memory, romdump_reason& reason, int& error_number)
{
    const file_identity source{memory.device, memory.inode};
    file_create result = file_create::ok;
    std::FILE* rom_file = create_output(rom_file_name, &source, result);
    reason = result == file_create::kept              ? romdump_same_as_source
             : result == file_create::standard_output ? romdump_standard_output
                                                      : romdump_system_error;
    error_number = errno;
    return rom_file;
}

}  // namespace

romdump_result grab_video_rom(const char* source)
{
    memory_source memory{};
    memory_open opened = open_physical_memory(source, memory);
    if (opened != memory_open_ok) {
        return opened == memory_open_failed ? ended(romdump_cannot_read, false, romdump_system_error, errno)
                                            : ended(romdump_cannot_read, false, romdump_not_memory);
    }
    memory_read result = read_physical_memory(memory.fd, rom_base_address, rom_image, rom_header_bytes);
    if (result != memory_read_ok) {
        romdump_result failed = cannot_read(result, romdump_no_header);
        close_physical_memory(memory.fd);
        return failed;
    }
    rom_header_fields header = decode_rom_header(rom_image, rom_header_bytes);
    bool header_valid = is_option_rom_header(header);
    auto block_count = static_cast<std::size_t>(header.block_count);
    std::size_t image_bytes = block_count * static_cast<std::size_t>(rom_block_bytes);
    // Past the first 64 KB the image goes on at consecutive linear addresses, up to 0xDFDFF.
    result = read_physical_memory(memory.fd, rom_base_address + rom_header_bytes, rom_image + rom_header_bytes,
                                  image_bytes > rom_header_bytes ? image_bytes - rom_header_bytes : 0);
    if (result != memory_read_ok) {
        romdump_result failed = cannot_read(result, romdump_short_image);
        close_physical_memory(memory.fd);
        return failed;
    }
    close_physical_memory(memory.fd);

    romdump_reason reason = romdump_no_reason;
    int error_number = 0;
    std::FILE* rom_file = create_rom_file(memory, reason, error_number);
    if (rom_file == nullptr) {
        return ended(romdump_cannot_create, header_valid, reason, error_number);
    }
    // A short file is never reported as a success: a failed write fails the run as a failed close does.
    bool written =
        std::fwrite(rom_image, static_cast<std::size_t>(rom_block_bytes), block_count, rom_file) == block_count;
    int write_error = errno;
    bool closed = std::fclose(rom_file) == 0;
    if (!written || !closed) {
        // The first failure is the one to tell.
        return ended(romdump_write_failed, header_valid, romdump_system_error, written ? errno : write_error);
    }
    return ended(romdump_ok, header_valid, romdump_no_reason);
}
