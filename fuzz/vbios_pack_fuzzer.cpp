// A video BIOS packed and unpacked again, on arbitrary bytes made into an option ROM image (the
// header's signature and block count, the sum corrected; everything else, the PCI data
// structure too, as the repeated bytes say): a packed image is known as one and unpacks to the very
// file packed; a refusal leaves nothing. The bytes as they are, taken for a packed image,
// unpack to nothing or to an option ROM image of the length the init code gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "option_rom.h"
#include "vbios_pack.h"

namespace {

// Up to 16 blocks, so that each run packs in milliseconds; one block more of later bytes.
constexpr long most_blocks = 16;
unsigned char image[(most_blocks + 1) * rom_block_bytes];
unsigned char packed[sizeof image];
unsigned char back[2 * max_rom_bytes];

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    // The bytes as they are: whatever unpack makes of them stays inside its room.
    vbios_unpack_result raw = unpack_vbios(data, static_cast<long>(size), back, sizeof back);
    if (raw.status == vbios_unpack_status::ok) {
        check(raw.output_bytes > 0 && raw.output_bytes <= static_cast<long>(sizeof back));
        check(is_option_rom_header(decode_rom_header(back, rom_header_bytes)));
    } else {
        check(raw.output_bytes == 0);
    }

    // The first byte chooses the routine and how many bytes follow the first image, the second
    // its blocks; the bytes after them, repeated to its length, make it (so that short inputs
    // pack, and long ones mostly do not).
    if (size < 3) {
        return 0;
    }
    const bool fast = (data[0] & 1U) != 0;
    const long later = (data[0] >> 1) * 4L;
    const long first = (2 + data[1] % (most_blocks - 1)) * rom_block_bytes;
    const long file_bytes = first + later;
    const std::size_t pattern = size - 2;
    for (long i = 0; i < file_bytes; ++i) {
        image[i] = data[2 + static_cast<std::size_t>(i) % pattern];
    }
    image[0] = 0x55;
    image[1] = 0xAA;
    image[rom_block_count_offset] = static_cast<unsigned char>(first / rom_block_bytes);
    put_correction_byte(image, first);

    vbios_pack_result r = pack_vbios(image, file_bytes, fast, packed, sizeof packed);
    if (r.status != vbios_pack_status::ok) {
        check(r.output_bytes == 0);
        return 0;
    }
    check(r.packed_blocks < r.original_blocks && r.output_bytes == r.packed_blocks * rom_block_bytes + later);
    check(byte_sum(packed, r.packed_blocks * rom_block_bytes) == 0);
    packed_vbios found = find_packed_vbios(packed, r.output_bytes);
    check(found.packed && found.fast == fast && found.original_bytes == first);
    vbios_unpack_result u = unpack_vbios(packed, r.output_bytes, back, sizeof back);
    check(u.status == vbios_unpack_status::ok && u.output_bytes == file_bytes);
    check(std::memcmp(back, image, static_cast<std::size_t>(file_bytes)) == 0);
    return 0;
}
