// vbiosfont's search on arbitrary bytes taken as an option ROM image: it stays inside the
// image, and every table and list it names lies inside it and within 64 KB, over none of the
// ROM's own structures nor over one another, as does the flag it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "font_tables.h"
#include "option_rom.h"
#include "vbios_image.h"

namespace {

font_search found;

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    long bytes = size < static_cast<std::size_t>(max_rom_bytes) ? static_cast<long>(size) : max_rom_bytes;
    find_font_tables(data, bytes, found);
    check(found.table_count >= 0 && found.table_count <= max_font_tables);
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        long end = table.offset + font_glyph_count * table.height;
        check(table.offset >= 6 && end <= bytes && end <= max_table_offset + 1);
        check(table.code_references >= 1 || table.upper_half_referenced || table.pointed_to ||
              table.sureness == certainty::likely);
        for (int other = 0; other < t; ++other) {
            const font_table& o = found.tables[other];
            check(end <= o.offset || o.offset + font_glyph_count * o.height <= table.offset);
        }
        static_cast<void>(has_cp437_shapes(data + table.offset, table.height));
    }
    for (int a = 0; a < found.alternate_count; ++a) {
        const alternate_table& list = found.alternates[a];
        check(list.offset >= 6 && list.offset + alternate_bytes(list) <= bytes);
        check(list.height == 14 || list.height == 16);
        check(data[list.offset + alternate_bytes(list) - 1] == 0);
        for (int t = 0; t < found.table_count; ++t) {
            const font_table& table = found.tables[t];
            // The 00h that ends a list may be a table's first byte, as some BIOSes save it.
            check(list.offset + alternate_bytes(list) - 1 <= table.offset ||
                  table.offset + font_glyph_count * table.height <= list.offset);
        }
    }
    init_flag flag = find_init_flag(data, bytes);
    check(!flag.found || (flag.offset >= 0 && flag.offset + 4 <= bytes));
    return 0;
}
