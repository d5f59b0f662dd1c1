#include "font_picture.h"

namespace {

sheet_table sheet[max_sheet_panels];
int table_panel[max_font_tables];
int list_panel[max_alternate_tables];
unsigned char nine_dot[max_alternate_tables][font_glyph_count * max_glyph_height];
bool replaced[max_alternate_tables][font_glyph_count];

// The panels in their order: each table, then the 9-dot views of the lists of entries whose
// height is its own (the first table of a height gets them, as the BIOS loads that one). The
// glyphs only with the image; the count of panels.
int sheet_of(const unsigned char* image, const font_search& found)
{
    int count = 0;
    for (int a = 0; a < found.alternate_count; ++a) {
        list_panel[a] = -1;
    }
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        table_panel[t] = count;
        sheet[count++] = {image != nullptr ? image + table.offset : nullptr, table.height, table.offset};
        for (int a = 0; a < found.alternate_count; ++a) {
            const alternate_table& list = found.alternates[a];
            if (list.entries == 0 || table_of_height(found, list.height) != &table) {
                continue;
            }
            if (image != nullptr) {
                lay_nine_dot_glyphs(image, table, list, nine_dot[a], replaced[a]);
            }
            list_panel[a] = count;
            sheet[count++] = {image != nullptr ? nine_dot[a] : nullptr, table.height, list.offset, replaced[a]};
        }
    }
    return count;
}

}  // namespace

static_assert(max_font_tables + max_alternate_tables <= max_sheet_panels);

picture_size font_picture_size(const font_search& found)
{
    return sheet_size(sheet, sheet_of(nullptr, found));
}

picture_point glyph_origin(const font_search& found, int table, int code)
{
    sheet_of(nullptr, found);
    return sheet_glyph_origin(sheet, table_panel[table], code);
}

picture_point nine_dot_origin(const font_search& found, int list, int code)
{
    sheet_of(nullptr, found);
    return list_panel[list] < 0 ? picture_point{-1, -1} : sheet_glyph_origin(sheet, list_panel[list], code);
}

bool write_font_picture(std::FILE* out, const unsigned char* image, const font_search& found)
{
    return write_font_sheet(out, sheet, sheet_of(image, found));
}
