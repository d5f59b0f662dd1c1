#include "vbios_pack.h"

#include <algorithm>
#include <cstring>

#include "optimal_parser.h"
#include "option_rom.h"
#include "packed_init_code.h"
#include "packed_stream.h"

namespace {

// The PnP expansion header: "$PnP", its length in 16-byte units at 5.
constexpr long pnp_pointer_offset = 0x1A;
constexpr long pnp_length_field = 5;
constexpr long pnp_unit_bytes = 16;
constexpr long pci_structure_length_field = 0x0A;
constexpr long pci_alignment = 4;  // the PCI data structure starts on a double word
constexpr long pnp_alignment = 16;

unsigned char unpacked[glyz::max_input_bytes];

long word_at(const unsigned char* bytes, long offset)
{
    return static_cast<long>(bytes[offset]) | static_cast<long>(bytes[offset + 1]) << 8;
}

void put_word(unsigned char* bytes, long offset, long value)
{
    bytes[offset] = static_cast<unsigned char>(value & 0xFF);
    bytes[offset + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

long round_up(long value, long unit)
{
    return (value + unit - 1) / unit * unit;
}

// A structure of the image that the packed image keeps as it is: where it is, how long.
struct kept_structure {
    long offset;  // 0: none
    long bytes;
};

kept_structure pci_structure(const unsigned char* image, long image_bytes)
{
    pci_data pci = find_pci_data(image, image_bytes);
    if (!pci.present) {
        return {0, 0};
    }
    long length = word_at(image, pci.offset + pci_structure_length_field);
    // A length field that runs past the image is not believed; the fields a BIOS reads are kept.
    bool believed = length >= pci_data_bytes && pci.offset + length <= image_bytes;
    return {pci.offset, believed ? length : pci_data_bytes};
}

kept_structure pnp_header(const unsigned char* image, long image_bytes)
{
    long at = word_at(image, pnp_pointer_offset);
    if (at < pnp_pointer_offset + 2 || at + pnp_length_field >= image_bytes ||
        std::memcmp(image + at, "$PnP", 4) != 0) {
        return {0, 0};
    }
    long length = image[at + pnp_length_field] * pnp_unit_bytes;
    if (length == 0 || at + length > image_bytes) {
        return {0, 0};
    }
    return {at, length};
}

struct init_code {
    const unsigned char* bytes;
    long length;          // of the code; the stream follows it
    long image_kb_at[2];  // the two bytes that take the KB the unpacked image needs
    long image_words_at;  // the word that takes its length in words
};

init_code code_for(bool fast)
{
    const unsigned char* bytes = fast ? packed_init_fast : packed_init_small;
    long binary = fast ? packed_init_fast_bytes : packed_init_small_bytes;
    const unsigned char* table = bytes + binary - 8;
    return {bytes, word_at(table, 6), {word_at(table, 0), word_at(table, 2)}, word_at(table, 4)};
}

// Puts a kept structure at the next free offset of the packed image, aligned, if it ends by
// limit. at is the next free offset and moves past the copy. The copy's offset; 0 for no
// structure; -1 when it does not fit.
long place(unsigned char* out, long& at, long limit, const unsigned char* image, kept_structure kept, long alignment)
{
    if (kept.offset == 0) {
        return 0;
    }
    long offset = round_up(at, alignment);
    if (offset + kept.bytes > limit) {
        return -1;
    }
    std::memcpy(out + offset, image + kept.offset, static_cast<std::size_t>(kept.bytes));
    at = offset + kept.bytes;
    return offset;
}

vbios_pack_result refused(vbios_pack_status status, long original_blocks)
{
    return {status, 0, original_blocks, 0, 0, 0};
}

}  // namespace

long packed_init_code_bytes(bool fast)
{
    return code_for(fast).length;
}

bool stream_restores(const unsigned char* stream, long stream_bytes, const unsigned char* image, long image_bytes)
{
    if (image_bytes > glyz::max_input_bytes) {
        return false;
    }
    glyz::unpack_result read = glyz::unpack(stream, stream_bytes, unpacked);
    return read.fault == glyz::unpack_fault::none && read.unpacked_bytes == image_bytes &&
           std::memcmp(unpacked, image, static_cast<std::size_t>(image_bytes)) == 0;
}

vbios_pack_result pack_vbios(const unsigned char* image, long image_bytes, bool fast, unsigned char* out, long out_room)
{
    rom_header_fields header =
        decode_rom_header(image, static_cast<std::size_t>(std::clamp(image_bytes, 0L, long{rom_header_bytes})));
    if (!is_option_rom_header(header) || header.block_count * rom_block_bytes > image_bytes) {
        return refused(vbios_pack_status::not_option_rom, 0);
    }
    const long blocks = header.block_count;
    const long original_bytes = blocks * rom_block_bytes;
    if (blocks > max_packed_blocks) {
        return refused(vbios_pack_status::too_large, blocks);
    }
    if (byte_sum(image, original_bytes) != 0) {
        return refused(vbios_pack_status::bad_sum, blocks);
    }
    pci_data pci = find_pci_data(image, original_bytes);
    if (pci.present && pci.image_blocks != blocks) {
        return refused(vbios_pack_status::pci_length_differs, blocks);
    }
    if (out_room < image_bytes) {
        return refused(vbios_pack_status::no_room, blocks);
    }

    // The code, then the stream, then the kept structures, by the last byte of the block
    // before the original's last: whatever goes further is not smaller.
    const init_code code = code_for(fast);
    std::memset(out, 0, static_cast<std::size_t>(original_bytes));
    std::memcpy(out, code.bytes, static_cast<std::size_t>(code.length));
    const long limit = original_bytes - rom_block_bytes - 1;  // the correction byte stays free
    const long stream_room = limit - code.length;
    const long stream_bytes =
        stream_room <= 0
            ? glyz::pack_write_failed
            : glyz::compress_optimal(image, original_bytes, glyz::memory_sink(out + code.length, stream_room));
    if (stream_bytes == glyz::pack_write_failed) {
        return refused(vbios_pack_status::not_smaller, blocks);
    }
    if (stream_bytes < 0) {
        return refused(vbios_pack_status::packing_failed, blocks);
    }
    if (!stream_restores(out + code.length, stream_bytes, image, original_bytes)) {
        return refused(vbios_pack_status::packing_failed, blocks);
    }

    // The structures a system BIOS reads before init, after the stream.
    long at = code.length + stream_bytes;
    const long pci_at = place(out, at, limit, image, pci_structure(image, original_bytes), pci_alignment);
    const long pnp_at = place(out, at, limit, image, pnp_header(image, original_bytes), pnp_alignment);
    if (pci_at < 0 || pnp_at < 0) {
        return refused(vbios_pack_status::not_smaller, blocks);
    }
    const long packed_blocks = (at + 1 + rom_block_bytes - 1) / rom_block_bytes;  // the correction byte last
    const long packed_bytes = packed_blocks * rom_block_bytes;
    out[rom_block_count_offset] = static_cast<unsigned char>(packed_blocks);
    put_word(out, pci_data_pointer_offset, pci_at);
    put_word(out, pnp_pointer_offset, pnp_at);
    if (pci_at != 0) {
        put_word(out, pci_at + pci_image_length_field, packed_blocks);
    }
    // The unpacked image takes whole KB of base memory while the init code runs.
    const long image_kb = (original_bytes + 1023) / 1024;
    out[code.image_kb_at[0]] = static_cast<unsigned char>(image_kb);
    out[code.image_kb_at[1]] = static_cast<unsigned char>(image_kb);
    put_word(out, code.image_words_at, original_bytes / 2);
    put_correction_byte(out, packed_bytes);

    const long later_bytes = image_bytes - original_bytes;
    std::memcpy(out + packed_bytes, image + original_bytes, static_cast<std::size_t>(later_bytes));
    return {vbios_pack_status::ok, packed_bytes + later_bytes, blocks, packed_blocks, stream_bytes, code.length};
}

namespace {

struct status_text {
    vbios_pack_status status;
    const char* text;
};

// Every word a user can meet from the packer, in one place.
constexpr status_text status_texts[] = {
    {vbios_pack_status::ok, "packed"},
    {vbios_pack_status::not_option_rom, "not an option ROM image (no 55 AA header with a block count, or shorter than "
                                        "its header says)"},
    {vbios_pack_status::bad_sum, "the image's bytes do not sum to 0, so no system BIOS would run it"},
    {vbios_pack_status::too_large,
     "the image is larger than 127 blocks (65024 bytes), more than the init code unpacks"},
    {vbios_pack_status::pci_length_differs,
     "the PCI data structure gives another image length than the header, so the images after it could not be kept "
     "in place"},
    {vbios_pack_status::not_smaller, "packed, the image would not take fewer blocks"},
    {vbios_pack_status::no_room, "no room for the packed image"},
    {vbios_pack_status::packing_failed, "the packed stream did not read back as the image"},
};

}  // namespace

const char* vbios_pack_status_text(vbios_pack_status status)
{
    for (const auto& entry : status_texts) {
        if (entry.status == status) {
            return entry.text;
        }
    }
    return "unknown packing status";
}
