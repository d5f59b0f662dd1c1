#include "vbios_pack.h"

#include <algorithm>
#include <cstring>

#include "optimal_parser.h"
#include "option_rom.h"
#include "packed_init_code.h"
#include "packed_init_fast_layout.h"  // where the packer puts its numbers, from the code's map
#include "packed_init_small_layout.h"
#include "packed_stream.h"

namespace {

constexpr long pci_structure_length_field = 0x0A;
constexpr long pci_revision_field = 0x0C;
// PCI 3.0: the device list (device IDs up to 0000h) at an offset from the structure's start,
// and two pointers from the image's start into its code.
constexpr unsigned pci_revision_3 = 3;
constexpr long pci_device_list_field = 0x08;
constexpr long pci_config_utility_field = 0x18;
constexpr long pci_clp_entry_field = 0x1A;
constexpr long pci3_structure_bytes = 0x1C;
constexpr long device_list_alignment = 2;
constexpr long pci_alignment = 4;  // the PCI data structure starts on a double word
constexpr long pnp_alignment = 16;

unsigned char unpacked[glyz::max_input_bytes];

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

bool is_pci3(const unsigned char* image, const pci_data& pci)
{
    return pci.present && image[pci.offset + pci_revision_field] >= pci_revision_3;
}

// A PCI 3.0 structure's pointers into the image's code, which before init would land in the
// stream; false when there are none (or the structure is too short to hold them).
bool points_into_code(const unsigned char* image, const pci_data& pci)
{
    if (!is_pci3(image, pci) || word_at(image, pci.offset + pci_structure_length_field) < pci3_structure_bytes) {
        return false;
    }
    return word_at(image, pci.offset + pci_config_utility_field) != 0 ||
           word_at(image, pci.offset + pci_clp_entry_field) != 0;
}

// A PCI 3.0 structure's device list, its 0000h end included; bytes -1 when it has no end
// inside the image.
kept_structure device_list(const unsigned char* image, long image_bytes, const pci_data& pci)
{
    if (!is_pci3(image, pci) || word_at(image, pci.offset + pci_device_list_field) == 0) {
        return {0, 0};
    }
    const long at = pci.offset + word_at(image, pci.offset + pci_device_list_field);
    for (long end = at; end + 2 <= image_bytes; end += 2) {
        if (word_at(image, end) == 0) {
            return {at, end + 2 - at};
        }
    }
    return {at, -1};
}

kept_structure pnp_structure(const unsigned char* image, long image_bytes)
{
    pnp_header pnp = find_pnp_header(image, image_bytes);
    return {pnp.offset, pnp.bytes};
}

struct init_code {
    const unsigned char* bytes;
    long length;          // of the code; the stream follows it
    long image_kb_at[2];  // the two bytes that take the KB the unpacked image needs
    long image_words_at;  // the word that takes its length in words
};

init_code code_for(bool fast)
{
    if (fast) {
        return {packed_init_fast,
                packed_init_fast_stream,
                {packed_init_fast_image_kb_at_1, packed_init_fast_image_kb_at_2},
                packed_init_fast_image_words_at};
    }
    return {packed_init_small,
            packed_init_small_stream,
            {packed_init_small_image_kb_at_1, packed_init_small_image_kb_at_2},
            packed_init_small_image_words_at};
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
    // The init code is 8086 code: in place of another kind it would make the image neither.
    if (pci.present && pci.code_type != pci_code_type_x86) {
        return refused(vbios_pack_status::not_x86, blocks);
    }
    if (points_into_code(image, pci)) {
        return refused(vbios_pack_status::code_pointers, blocks);
    }
    const kept_structure devices = device_list(image, original_bytes, pci);
    if (devices.bytes < 0) {
        return refused(vbios_pack_status::device_list_open, blocks);
    }
    if (find_packed_vbios(image, image_bytes).packed) {
        return refused(vbios_pack_status::already_packed, blocks);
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
            ? glyz::pack_sink_full
            : glyz::compress_optimal(image, original_bytes, glyz::memory_sink(out + code.length, stream_room));
    // A stream that does not fit before the last block is what makes the image not smaller.
    if (stream_bytes == glyz::pack_sink_full) {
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
    const long devices_at = place(out, at, limit, image, devices, device_list_alignment);
    const long pnp_at = place(out, at, limit, image, pnp_structure(image, original_bytes), pnp_alignment);
    if (pci_at < 0 || devices_at < 0 || pnp_at < 0) {
        return refused(vbios_pack_status::not_smaller, blocks);
    }
    if (devices_at > 0) {
        put_word(out, pci_at + pci_device_list_field, devices_at - pci_at);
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

packed_vbios find_packed_vbios(const unsigned char* image, long image_bytes)
{
    const packed_vbios none{false, false, 0, 0};
    rom_header_fields header =
        decode_rom_header(image, static_cast<std::size_t>(std::clamp(image_bytes, 0L, long{rom_header_bytes})));
    if (!is_option_rom_header(header) || header.block_count * rom_block_bytes > image_bytes) {
        return none;
    }
    const long packed_bytes = header.block_count * rom_block_bytes;
    for (bool fast : {false, true}) {
        const init_code code = code_for(fast);
        if (code.length >= packed_bytes) {
            continue;
        }
        // The bytes the packer sets: the block count, the two pointers, the three numbers.
        auto set_by_packer = [&code](long i) {
            return i == rom_block_count_offset || (i >= pci_data_pointer_offset && i < pnp_pointer_offset + 2) ||
                   i == code.image_kb_at[0] || i == code.image_kb_at[1] || i == code.image_words_at ||
                   i == code.image_words_at + 1;
        };
        bool same = true;
        for (long i = 0; i < code.length && same; ++i) {
            same = set_by_packer(i) || image[i] == code.bytes[i];
        }
        if (same) {
            return {true, fast, packed_bytes, word_at(image, code.image_words_at) * 2};
        }
    }
    return none;
}

vbios_unpack_result unpack_vbios(const unsigned char* image, long image_bytes, unsigned char* out, long out_room)
{
    const packed_vbios packed = find_packed_vbios(image, image_bytes);
    if (!packed.packed) {
        return {vbios_unpack_status::not_packed, 0};
    }
    // The stream ends at its end marker; the kept structures and zeros follow it.
    const long code_bytes = code_for(packed.fast).length;
    glyz::unpack_result read = glyz::unpack(image + code_bytes, packed.packed_bytes - code_bytes, unpacked);
    bool whole = (read.fault == glyz::unpack_fault::none || read.fault == glyz::unpack_fault::trailing_bytes) &&
                 read.unpacked_bytes == packed.original_bytes;
    rom_header_fields header = decode_rom_header(unpacked, whole ? rom_header_bytes : 0);
    // pack took only an image that sums to 0: a changed byte of the stream shows there.
    if (!whole || !is_option_rom_header(header) || header.block_count * rom_block_bytes != packed.original_bytes ||
        byte_sum(unpacked, packed.original_bytes) != 0) {
        return {vbios_unpack_status::damaged, 0};
    }
    const long later_bytes = image_bytes - packed.packed_bytes;
    if (out_room < packed.original_bytes + later_bytes) {
        return {vbios_unpack_status::no_room, 0};
    }
    std::memcpy(out, unpacked, static_cast<std::size_t>(packed.original_bytes));
    std::memcpy(out + packed.original_bytes, image + packed.packed_bytes, static_cast<std::size_t>(later_bytes));
    return {vbios_unpack_status::ok, packed.original_bytes + later_bytes};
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
    {vbios_pack_status::not_x86,
     "its PCI data structure gives a code type other than 0 (x86), such as 3 (EFI); packed behind the 8086 init "
     "code the image would be of neither kind, so only an x86 first image is packed"},
    {vbios_pack_status::code_pointers,
     "its PCI 3.0 data structure points into the image's code (a configuration utility's header or a CLP entry), "
     "which in the packed image lies inside the stream until the init has run"},
    {vbios_pack_status::device_list_open, "its PCI 3.0 device list has no 0000h end inside the image"},
    {vbios_pack_status::already_packed, "the image is packed already (vbiosfont pack made it)"},
};

struct unpack_status_text {
    vbios_unpack_status status;
    const char* text;
};

constexpr unpack_status_text unpack_status_texts[] = {
    {vbios_unpack_status::ok, "unpacked"},
    {vbios_unpack_status::not_packed, "not a video BIOS that vbiosfont pack made (its init code is not there)"},
    {vbios_unpack_status::damaged,
     "the packed stream does not read back as an option ROM image of the length its init code gives, summing to 0"},
    {vbios_unpack_status::no_room, "no room for the unpacked image"},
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

const char* vbios_unpack_status_text(vbios_unpack_status status)
{
    for (const auto& entry : unpack_status_texts) {
        if (entry.status == status) {
            return entry.text;
        }
    }
    return "unknown unpacking status";
}
