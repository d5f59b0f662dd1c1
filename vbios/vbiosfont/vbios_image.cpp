#include "vbios_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "file_stream.h"
#include "open_file.h"

namespace {

unsigned char storage[max_image_file_bytes];
// The image file, open for reading as long as the run may ask whether an output names it.
std::FILE* read_from = nullptr;

// How far the init code's steps are looked for: the entry's stub saves the registers and
// calls the routine; the routine tests the flag before anything else it does.
constexpr long entry_stub_bytes = 64;
constexpr long routine_head_bytes = 256;

long word_at(const unsigned char* b, long at)
{
    return static_cast<long>(b[at]) | static_cast<long>(b[at + 1]) << 8;
}

// A near jump or call's target: the 16-bit displacement after the opcode, from the next
// instruction, within the segment.
long near_target(const unsigned char* b, long opcode_at)
{
    return (opcode_at + 3 + word_at(b, opcode_at + 1)) & 0xFFFF;
}

// Why path could not be opened for reading.
image_status open_failure(const char* path)
{
    int reason = errno;
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        return image_status::not_regular_file;
    }
    errno = reason;
    return image_status::cannot_open;
}

}  // namespace

init_flag find_init_flag(const unsigned char* image, long image_bytes)
{
    init_flag none = {false, 0, false};
    if (image_bytes < rom_init_offset + 3 || image[rom_init_offset] != 0xE9) {
        return none;
    }
    long stub = near_target(image, rom_init_offset);
    long routine = -1;
    for (long at = stub; at < stub + entry_stub_bytes && at + 3 <= image_bytes; ++at) {
        if (image[at] == 0xE8) {
            routine = near_target(image, at);
            break;
        }
    }
    // MOV EAX, CS:[flag] (2E 66 A1 disp16), then TEST EAX, EAX (66 85 C0).
    static constexpr unsigned char test_of_flag[] = {0x2E, 0x66, 0xA1};
    static constexpr unsigned char then_test[] = {0x66, 0x85, 0xC0};
    for (long at = routine; routine >= 0 && at < routine + routine_head_bytes && at + 8 <= image_bytes; ++at) {
        if (std::memcmp(image + at, test_of_flag, 3) == 0 && std::memcmp(image + at + 5, then_test, 3) == 0) {
            long flag = word_at(image, at + 3);
            if (flag + 4 > image_bytes) {
                return none;
            }
            bool set = image[flag] != 0 || image[flag + 1] != 0 || image[flag + 2] != 0 || image[flag + 3] != 0;
            return {true, flag, set};
        }
    }
    return none;
}

image_status read_vbios_image(const char* path, vbios_image& out)
{
    out = {storage, 0, 0, {}, 0, {false, 0, false}};
    if (read_from != nullptr) {
        static_cast<void>(std::fclose(read_from));  // read whole before; only looked at since
    }
    read_from = open_input(path);
    if (read_from == nullptr) {
        return open_failure(path);
    }
    long length = file_length(read_from);
    if (length > max_image_file_bytes) {
        return image_status::too_large;
    }
    long count = read_whole(read_from, storage, max_image_file_bytes);
    if (count < 0) {
        return image_status::read_failed;
    }
    out.file_bytes = count;
    rom_header_fields header = decode_rom_header(storage, static_cast<std::size_t>(count < 3 ? count : 3));
    if (!is_option_rom_header(header)) {
        return image_status::not_option_rom;
    }
    out.image_bytes = header.block_count * rom_block_bytes;
    if (count < out.image_bytes) {
        return image_status::cut_short;
    }
    out.pci = find_pci_data(storage, out.image_bytes);
    out.sum = byte_sum(storage, out.image_bytes);
    out.flag = find_init_flag(storage, out.image_bytes);
    return image_status::ok;
}

unsigned char* vbios_image_bytes()
{
    return storage;
}

std::FILE* create_vbios_output(const char* path, output_status& status)
{
    struct stat st;
    file_identity image = {0, 0};
    bool have_image = read_from != nullptr && fstat(fileno(read_from), &st) == 0;
    if (have_image) {
        image = {st.st_dev, st.st_ino};
    }
    file_create created = file_create::ok;
    std::FILE* out = create_output(path, have_image ? &image : nullptr, created);
    switch (created) {
    case file_create::ok: status = output_status::ok; break;
    case file_create::kept: status = output_status::same_file; break;
    case file_create::standard_output: status = output_status::standard_output; break;
    case file_create::cannot_create:
    case file_create::failed: status = output_status::cannot_create; break;
    }
    return out;
}

output_status close_vbios_output(std::FILE* out, bool written)
{
    bool closed = std::fclose(out) == 0;
    return written && closed ? output_status::ok : output_status::write_failed;
}
