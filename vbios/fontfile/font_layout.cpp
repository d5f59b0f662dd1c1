#include "font_layout.h"

#include <cstdio>

namespace {

// Every text the step has for a user, in one table.
struct font_layout_texts {
    const char* bad_font;            // %s, %s: the font's name as given, what is wrong
    const char* swapped;             // %s, %s, %s: the same, and the hint
    const char* no_unicode_table;    // %s, %s: the font's name, the code page
    const char* no_conversion;       // %s: the code page
    const char* all_characters;      // %s, %ld: the code page, its characters
    const char* missing_characters;  // %s, %ld, %ld, %s, %s: code page, missing, characters, fallback, list
    const char* missing_code;        // one in the list; %s, %02X, %04lX: ", " or ": ", code, character
    const char* own_order;
    const char* own_order_no_table;
    // The same for a font of more than 256 glyphs; %ld: its glyphs.
    const char* own_order_first;
    const char* own_order_first_no_table;
};

constexpr font_layout_texts text = {
    .bad_font = "%s: %s\n",
    .swapped = "%s: %s; %s\n",
    .no_unicode_table = "%s: the font has no Unicode table, so its glyphs cannot be laid out for code page %s; "
                        "without --codepage they keep their own order\n",
    .no_conversion = "The system's iconv cannot convert from code page %s\n",
    .all_characters = "laid out for code page %s: all %ld characters are in the font",
    .missing_characters = "laid out for code page %s: %ld of %ld characters are not in the font (shown as %s)%s",
    .missing_code = "%s%02Xh U+%04lX",
    .own_order = "in the font's own order",
    .own_order_no_table = "in the font's own order: it has no Unicode table",
    .own_order_first = "in the font's own order: codes 00h to FFh show the first 256 of its %ld glyphs",
    .own_order_first_no_table = "in the font's own order: it has no Unicode table, so codes 00h to FFh show the "
                                "first 256 of its %ld glyphs",
};

constexpr int listed_at_most = 8;  // missing codes that the line names one by one

char said[1024];

}  // namespace

codepage default_codepage(const font_glyphs& font)
{
    return has_unicode_table(font) ? codepage::cp437 : codepage::font;
}

layout_status lay_out_font(const char* path, const layout_request& request, font_layout& out)
{
    out.page_named = request.page_named;
    out.page = codepage::font;
    // A font with a Unicode table is laid out for 437 unless told otherwise.
    font_request read_request =
        codepage_request(request.page_named ? request.page : codepage::cp437, request.size, out.wanted);
    out.read = read_font_file(path, read_request, out.font);
    if (out.read != font_status::ok) {
        return layout_status::bad_font;
    }
    out.page = request.page_named ? request.page : default_codepage(out.font);
    switch (map_font_to_codepage(out.font, out.page, out.glyphs, out.report)) {
    case codepage_status::ok: return layout_status::ok;
    case codepage_status::no_unicode_table: return layout_status::no_unicode_table;
    case codepage_status::no_conversion: break;
    }
    return layout_status::no_conversion;
}

const char* layout_refusal_text(layout_status status, const font_layout& layout, const char* font_name,
                                const char* swapped_hint)
{
    said[0] = '\0';
    switch (status) {
    case layout_status::ok: break;
    case layout_status::bad_font:
        if (layout.read == font_status::option_rom) {
            std::snprintf(said, sizeof said, text.swapped, font_name, font_status_text(layout.read, layout.font),
                          swapped_hint);
        } else {
            std::snprintf(said, sizeof said, text.bad_font, font_name, font_status_text(layout.read, layout.font));
        }
        break;
    case layout_status::no_unicode_table:
        std::snprintf(said, sizeof said, text.no_unicode_table, font_name, codepage_name(layout.page));
        break;
    case layout_status::no_conversion:
        std::snprintf(said, sizeof said, text.no_conversion, codepage_name(layout.page));
        break;
    }
    return said;
}

const char* layout_text(const font_layout& layout)
{
    const codepage_report& report = layout.report;
    if (layout.page == codepage::font) {
        if (layout.font.file_glyphs > font_glyph_count) {
            // The glyphs past the 256 codes are never shown: say so, the font has more.
            std::snprintf(said, sizeof said, layout.page_named ? text.own_order_first : text.own_order_first_no_table,
                          layout.font.file_glyphs);
        } else {
            std::snprintf(said, sizeof said, "%s", layout.page_named ? text.own_order : text.own_order_no_table);
        }
        return said;
    }
    if (report.missing == 0) {
        std::snprintf(said, sizeof said, text.all_characters, codepage_name(layout.page), long{report.characters});
        return said;
    }
    char list[listed_at_most * 16 + 1] = "";
    if (report.missing <= listed_at_most) {
        std::size_t used = 0;
        for (int code = 0; code < font_glyph_count; ++code) {
            if (report.is_missing[code]) {
                int n = std::snprintf(list + used, sizeof list - used, text.missing_code, used == 0 ? ": " : ", ",
                                      static_cast<unsigned>(code), static_cast<unsigned long>(report.character[code]));
                used += n > 0 ? static_cast<std::size_t>(n) : 0;
                used = used < sizeof list ? used : sizeof list - 1;
            }
        }
    }
    std::snprintf(said, sizeof said, text.missing_characters, codepage_name(layout.page), long{report.missing},
                  long{report.characters}, codepage_fallback_text(report.fallback), list);
    return said;
}
