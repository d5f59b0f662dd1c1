// The reading of a chip dump on arbitrary bytes: its parts lie in file order and cover the file
// exactly, each image as long as its header (or PCI data) says or cut short by the file's end,
// each copy an earlier image of the same bytes, each padding part one byte repeated; an image
// read at any offset agrees with the header there; the halves split and joined again are the
// bytes they came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chip_dump.h"

namespace {

chip_dump dump;
unsigned char even[1 << 17];
unsigned char odd[1 << 17];
unsigned char joined[1 << 18];

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    long count = size < sizeof joined ? static_cast<long>(size) : static_cast<long>(sizeof joined);
    read_chip_dump(data, count, dump);
    check(dump.file_bytes == count && dump.part_count >= 0 && dump.part_count <= max_dump_parts);
    long next = 0;
    int images = 0;
    for (int p = 0; p < dump.part_count; ++p) {
        const dump_part& part = dump.parts[p];
        check(part.offset == next && part.bytes > 0);
        next += part.bytes;
        if (part.kind == dump_part_kind::image) {
            ++images;
            check(part.offset % rom_block_bytes == 0 && data[part.offset] == 0x55);
            check(part.image_bytes > 0 && part.bytes <= part.image_bytes);
            check(part.cut_short == (part.bytes < part.image_bytes) && (!part.cut_short || next == count));
            check(part.sum == byte_sum(data + part.offset, part.bytes));
            dump_part again;
            check(read_dump_image(data, count, part.offset, again) && again.image_bytes == part.image_bytes);
            if (part.copy_of >= 0) {
                const dump_part& first = dump.parts[part.copy_of];
                check(part.copy_of < p && first.kind == dump_part_kind::image && first.copy_of < 0);
                check(std::memcmp(data + first.offset, data + part.offset, static_cast<std::size_t>(part.bytes)) == 0);
            }
        } else if (part.kind == dump_part_kind::padding) {
            for (long i = part.offset; i < next; ++i) {
                check(data[i] == part.fill);
            }
        }
    }
    check(next == count && images == dump.image_count);
    check(dump.repeat_bytes == 0 ||
          (count % dump.repeat_bytes == 0 &&
           std::memcmp(data, data + dump.repeat_bytes, static_cast<std::size_t>(count - dump.repeat_bytes)) == 0));
    // Any offset, from the input's first bytes.
    if (count >= 3) {
        long offset = (static_cast<long>(data[1]) << 8 | data[2]) % count;
        dump_part image;
        if (read_dump_image(data, count, offset, image)) {
            check(data[offset] == 0x55 && data[offset + 1] == 0xAA && image.bytes <= count - offset);
        }
    }
    long half_bytes = count / 2;
    split_halves(data, 2 * half_bytes, even, odd);
    join_halves(even, odd, half_bytes, joined);
    check(std::memcmp(joined, data, static_cast<std::size_t>(2 * half_bytes)) == 0);
    pair_order order = order_of_halves(even, odd, half_bytes);
    check(order != pair_order::in_order || (half_bytes > 0 && data[0] == 0x55 && data[1] == 0xAA));
    return 0;
}
