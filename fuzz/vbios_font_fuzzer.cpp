// vbiosfont's search on arbitrary bytes taken as an option ROM image: it stays inside the
// image, and every table and list it names lies inside it, as does the flag it reads.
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
        check(table.offset >= 0 && table.offset <= max_table_offset);
        check(table.offset + font_glyph_count * table.height <= bytes);
        check(table.code_references >= 1);
        static_cast<void>(has_cp437_shapes(data + table.offset, table.height));
    }
    for (int a = 0; a < found.alternate_count; ++a) {
        check(found.alternates[a].offset >= 0 && found.alternates[a].offset < bytes);
        check(found.alternates[a].height == 14 || found.alternates[a].height == 16);
    }
    init_flag flag = find_init_flag(data, bytes);
    check(!flag.found || (flag.offset >= 0 && flag.offset + 4 <= bytes));
    return 0;
}
