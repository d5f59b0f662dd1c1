#include "vbios_image.h"

#include <cstring>

namespace {

// How far the init code's steps are looked for: the entry's stub saves the registers and
// calls the routine; the routine tests the flag before anything else it does.
constexpr long entry_stub_bytes = 64;
constexpr long routine_head_bytes = 256;

// A near jump or call's target: the 16-bit displacement after the opcode, from the next
// instruction, within the segment.
long near_target(const unsigned char* b, long opcode_at)
{
    return (opcode_at + 3 + word_at(b, opcode_at + 1)) & 0xFFFF;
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

image_status examine_vbios_image(const unsigned char* bytes, long file_bytes, vbios_image& out)
{
    out = {bytes, file_bytes, 0, {}, 0, {false, 0, false}};
    rom_header_fields header = decode_rom_header(bytes, static_cast<std::size_t>(file_bytes < 3 ? file_bytes : 3));
    if (!is_option_rom_header(header)) {
        return image_status::not_option_rom;
    }
    out.image_bytes = header.block_count * rom_block_bytes;
    if (file_bytes < out.image_bytes) {
        return image_status::cut_short;
    }
    out.pci = find_pci_data(bytes, out.image_bytes);
    out.sum = byte_sum(bytes, out.image_bytes);
    out.flag = find_init_flag(bytes, out.image_bytes);
    return image_status::ok;
}
