#include "chip_dump.h"

#include <cstring>

namespace {

// The jump at offset 3 of an image, whose first byte follows AA in the odd half.
constexpr unsigned char near_call = 0xE8;
constexpr unsigned char near_jump = 0xE9;
constexpr unsigned char short_jump = 0xEB;
// The reset entry at FFFF0h: JMP FAR F000:xxxx.
constexpr long reset_entry_from_end = 16;
constexpr unsigned char far_jump = 0xEA;
constexpr long system_bios_segment = 0xF000;

dump_part make_part(dump_part_kind kind, long offset, long bytes)
{
    return {kind, offset, bytes, 0, false, 0, {false, 0, 0, 0, 0, 0, false}, -1, 0};
}

void add_part(chip_dump& dump, const dump_part& part)
{
    dump.parts[dump.part_count++] = part;
}

// The bytes between two images, or before the first and after the last: where the run of one
// byte that ends them begins, when that run is padding (all of them, or long enough not to be
// chance); to otherwise.
long padding_from(const unsigned char* bytes, long from, long to)
{
    long run_from = to;
    while (run_from > from && bytes[run_from - 1] == bytes[to - 1]) {
        --run_from;
    }
    return run_from == from || to - run_from >= min_padding_bytes ? run_from : to;
}

// How many parts the gap takes: data, padding, both or none.
int gap_parts(const unsigned char* bytes, long from, long to)
{
    if (from >= to) {
        return 0;
    }
    long padding = padding_from(bytes, from, to);
    return (padding > from ? 1 : 0) + (padding < to ? 1 : 0);
}

void add_gap(const unsigned char* bytes, long from, long to, chip_dump& dump)
{
    if (from >= to) {
        return;
    }
    long padding = padding_from(bytes, from, to);
    if (padding > from) {
        add_part(dump, make_part(dump_part_kind::data, from, padding - from));
    }
    if (padding < to) {
        dump_part part = make_part(dump_part_kind::padding, padding, to - padding);
        part.fill = bytes[to - 1];
        add_part(dump, part);
    }
}

// An image's copy: an earlier image of the same length and bytes.
int copy_of(const unsigned char* bytes, const chip_dump& dump, const dump_part& image)
{
    for (int p = 0; p < dump.part_count; ++p) {
        const dump_part& earlier = dump.parts[p];
        if (earlier.kind == dump_part_kind::image && !earlier.cut_short && !image.cut_short &&
            earlier.image_bytes == image.image_bytes &&
            std::memcmp(bytes + earlier.offset, bytes + image.offset, static_cast<std::size_t>(image.bytes)) == 0) {
            return earlier.copy_of >= 0 ? earlier.copy_of : p;
        }
    }
    return -1;
}

// The smallest leading part, of 512 bytes or more, that the file is 2, 4, ... copies of.
long repeat_of(const unsigned char* bytes, long count)
{
    long period = count;
    while (period % 2 == 0 && period / 2 >= rom_block_bytes &&
           std::memcmp(bytes, bytes + period / 2, static_cast<std::size_t>(period / 2)) == 0) {
        period /= 2;
    }
    return period < count ? period : 0;
}

dump_half half_of(const unsigned char* bytes, long count)
{
    if (count < 2) {
        return dump_half::none;
    }
    // The even half holds the block count where the image has AAh: the pair must hold it.
    if (bytes[0] == 0x55 && bytes[1] != 0xAA && bytes[1] != 0 && bytes[1] * rom_block_bytes <= 2 * count) {
        return dump_half::even;
    }
    unsigned char entry = bytes[1];
    if (bytes[0] == 0xAA && (entry == near_jump || entry == short_jump || entry == near_call)) {
        return dump_half::odd;
    }
    return dump_half::none;
}

bool is_system_bios(const unsigned char* bytes, long count)
{
    if (count < reset_entry_from_end) {
        return false;
    }
    const unsigned char* entry = bytes + count - reset_entry_from_end;
    long segment = static_cast<long>(entry[3]) | static_cast<long>(entry[4]) << 8;
    return entry[0] == far_jump && segment == system_bios_segment;
}

}  // namespace

bool read_dump_image(const unsigned char* bytes, long count, long offset, dump_part& part)
{
    if (offset < 0 || offset >= count) {
        return false;
    }
    const unsigned char* image = bytes + offset;
    long left = count - offset;
    rom_header_fields header =
        decode_rom_header(image, static_cast<std::size_t>(left < 3 ? left : static_cast<long>(rom_header_bytes)));
    if (header.signature != static_cast<long>(rom_signature) || header.block_count < 0) {
        return false;
    }
    pci_data pci = find_pci_data(image, left);
    long image_bytes = is_option_rom_header(header) ? header.block_count * rom_block_bytes
                       : pci.present                ? pci.image_blocks * rom_block_bytes
                                                    : 0;
    if (image_bytes == 0) {
        return false;
    }
    part = make_part(dump_part_kind::image, offset, image_bytes < left ? image_bytes : left);
    part.image_bytes = image_bytes;
    part.cut_short = part.bytes < image_bytes;
    part.sum = byte_sum(image, part.bytes);
    part.pci = pci;
    return true;
}

void read_chip_dump(const unsigned char* bytes, long count, chip_dump& dump)
{
    dump.file_bytes = count;
    dump.part_count = 0;
    dump.parts_left_out = false;
    dump.image_count = 0;
    long gap_from = 0;
    // Images begin at 512-byte boundaries: where the system BIOS looks for them, and where a
    // PCI ROM's next image follows the one before.
    for (long at = 0; at < count;) {
        dump_part image;
        if (!read_dump_image(bytes, count, at, image)) {
            at += rom_block_bytes;
            continue;
        }
        // One part is kept for the rest of the file, told as data.
        if (dump.part_count + gap_parts(bytes, gap_from, at) + 1 >= max_dump_parts) {
            dump.parts_left_out = true;
            break;
        }
        add_gap(bytes, gap_from, at, dump);
        image.copy_of = copy_of(bytes, dump, image);
        add_part(dump, image);
        ++dump.image_count;
        at += image.bytes;
        gap_from = at;
    }
    if (dump.parts_left_out) {
        add_part(dump, make_part(dump_part_kind::data, gap_from, count - gap_from));
    } else {
        add_gap(bytes, gap_from, count, dump);
    }
    // A chip that was never written, or erased, holds no copies of anything.
    bool all_padding = dump.part_count == 1 && dump.parts[0].kind == dump_part_kind::padding;
    dump.repeat_bytes = all_padding ? 0 : repeat_of(bytes, count);
    dump.half = half_of(bytes, count);
    dump.system_bios = is_system_bios(bytes, count);
}

int first_dump_image(const chip_dump& dump)
{
    for (int p = 0; p < dump.part_count; ++p) {
        if (dump.parts[p].kind == dump_part_kind::image) {
            return p;
        }
    }
    return -1;
}

void split_halves(const unsigned char* bytes, long count, unsigned char* even, unsigned char* odd)
{
    for (long i = 0; i + 1 < count; i += 2) {
        even[i / 2] = bytes[i];
        odd[i / 2] = bytes[i + 1];
    }
}

void join_halves(const unsigned char* even, const unsigned char* odd, long half_bytes, unsigned char* out)
{
    for (long i = 0; i < half_bytes; ++i) {
        out[2 * i] = even[i];
        out[2 * i + 1] = odd[i];
    }
}

pair_order order_of_halves(const unsigned char* first, const unsigned char* second, long half_bytes)
{
    if (half_bytes < 1) {
        return pair_order::unknown;
    }
    if (first[0] == 0x55 && second[0] == 0xAA) {
        return pair_order::in_order;
    }
    if (first[0] == 0xAA && second[0] == 0x55) {
        return pair_order::swapped;
    }
    return pair_order::unknown;
}
