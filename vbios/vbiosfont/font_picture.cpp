#include "font_picture.h"

namespace {

sheet_table sheet[max_sheet_tables];

const sheet_table* sheet_of(const unsigned char* image, const font_table* tables, int count)
{
    for (int t = 0; t < count && t < max_sheet_tables; ++t) {
        sheet[t] = {image != nullptr ? image + tables[t].offset : nullptr, tables[t].height, tables[t].offset};
    }
    return sheet;
}

}  // namespace

static_assert(max_font_tables <= max_sheet_tables);

picture_size font_picture_size(const font_table* tables, int count)
{
    return sheet_size(sheet_of(nullptr, tables, count), count);
}

picture_point glyph_origin(const font_table* tables, int table, int code)
{
    return sheet_glyph_origin(sheet_of(nullptr, tables, table + 1), table, code);
}

bool write_font_picture(std::FILE* out, const unsigned char* image, const font_table* tables, int count)
{
    return write_font_sheet(out, sheet_of(image, tables, count), count);
}
