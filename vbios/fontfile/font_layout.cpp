#include "font_layout.h"

#include <cstdio>
#include <cstring>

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
    const char* has_own_table;      // %s: the font's name
    const char* fill_bad_font;      // %s, %s: the second font's name, what is wrong
    const char* fill_no_table;      // %s: the second font's name
    const char* fill_other_height;  // %s, %ld, %ld: the second font's name, its height, the first's
    const char* fill_own_order;     // %s: the second font's name
    const char* filled;             // %ld, %s: the characters taken, the second font's name
    const char* all_filled;         // %s, %ld: the code page, its characters
};

constexpr font_layout_texts text = {
    .bad_font = "%s: %s\n",
    .swapped = "%s: %s; %s\n",
    .no_unicode_table = "%s: the font has no Unicode table, so its glyphs cannot be laid out for code page %s; "
                        "without --codepage they keep their own order\n",
    .no_conversion = "The system's iconv cannot convert from code page %s\n",
    .all_characters = "laid out for code page %s: all %ld characters are in the font",
    .missing_characters = "laid out for code page %s: %ld of %ld characters are not in the font (shown as %s)%s%s",
    .missing_code = "%s%02Xh U+%04lX",
    .own_order = "in the font's own order",
    .own_order_no_table = "in the font's own order: it has no Unicode table",
    .own_order_first = "in the font's own order: codes 00h to FFh show the first 256 of its %ld glyphs",
    .own_order_first_no_table = "in the font's own order: it has no Unicode table, so codes 00h to FFh show the "
                                "first 256 of its %ld glyphs",
    .has_own_table = "%s: the font has a Unicode table that says what its glyphs draw; --font-codepage is for a font "
                     "without one (raw glyphs, a picture)\n",
    .fill_bad_font = "%s (--fill-from): %s\n",
    .fill_no_table = "%s (--fill-from): the font has no Unicode table, so it cannot say which characters it has\n",
    .fill_other_height = "%s (--fill-from): the font is 8x%ld and the first one 8x%ld; both must be of one height\n",
    .fill_own_order = "%s (--fill-from): the first font keeps its own order, so no character is missing; name a "
                      "code page with --codepage\n",
    .filled = ", %ld taken from %s",
    .all_filled = "laid out for code page %s: all %ld characters are in the fonts",
};

constexpr int listed_at_most = 8;  // missing codes that the line names one by one, unless all are asked for

char said[8192];
font_glyphs second;  // the font given to fill from

// A font without a Unicode table that knows its page (a DOS code page file's) gets its table.
void give_known_table(font_glyphs& font)
{
    codepage page = codepage::font;
    if (!has_unicode_table(font) && codepage_of_number(font.file_codepage, page)) {
        static_cast<void>(give_font_codepage(font, page));
    }
}

layout_status fill_in(const font_request& read_request, const char* path, bool its_height_only, font_layout& out)
{
    out.fill_read = read_font_file(path, read_request, second);
    if (out.fill_read != font_status::ok) {
        return layout_status::fill_bad_font;
    }
    give_known_table(second);
    out.fill_height = second.height;
    if (!has_unicode_table(second)) {
        return layout_status::fill_no_table;
    }
    if (second.height != out.font.height) {
        return its_height_only ? layout_status::ok : layout_status::fill_other_height;
    }
    static_cast<void>(fill_missing_from(second, out.glyphs, out.report));
    return layout_status::ok;
}

}  // namespace

bool is_strike_size(const char* number)
{
    long size = 0;
    return read_number(number, 10, 1, max_glyph_height, size);
}

layout_request layout_request_of(const command_line& line)
{
    layout_request request;
    request.page_named =
        option_given(line, "--codepage") > 0 && parse_codepage_name(option_value(line, "--codepage"), request.page);
    request.font_page_named = option_given(line, "--font-codepage") > 0 &&
                              parse_codepage_name(option_value(line, "--font-codepage"), request.font_page);
    long size = 0;
    if (option_given(line, "--size") > 0 && read_number(option_value(line, "--size"), 10, 1, max_glyph_height, size)) {
        request.size = static_cast<int>(size);
    }
    request.fill_from = option_given(line, "--fill-from") > 0 ? option_value(line, "--fill-from") : nullptr;
    request.list_every_missing = option_given(line, "--missing") > 0;
    return request;
}

codepage default_codepage(const font_glyphs& font)
{
    return has_unicode_table(font) ? codepage::cp437 : codepage::font;
}

layout_status lay_out_font(const char* path, const layout_request& request, font_layout& out)
{
    out.page_named = request.page_named;
    out.page = codepage::font;
    out.fill_name = request.fill_from;
    out.fill_read = font_status::ok;
    out.fill_height = 0;
    out.list_every_missing = request.list_every_missing;
    // A font with a Unicode table is laid out for 437 unless told otherwise.
    font_request read_request =
        codepage_request(request.page_named ? request.page : codepage::cp437, request.size, out.wanted);
    if (!request.page_named) {
        read_request.cpi_codepages[0] = 0;  // a code page file's only page
        read_request.cpi_codepages[1] = 0;
    }
    out.read = read_font_file(path, read_request, out.font);
    if (out.read != font_status::ok) {
        return layout_status::bad_font;
    }
    if (request.font_page_named) {
        if (has_unicode_table(out.font)) {
            return layout_status::has_own_table;
        }
        if (give_font_codepage(out.font, request.font_page) != codepage_status::ok) {
            out.page = request.font_page;
            return layout_status::no_conversion;
        }
    }
    // A code page file's glyphs are in their page's order, which this says.
    codepage file_page = codepage::font;
    bool known_file_page = codepage_of_number(out.font.file_codepage, file_page);
    give_known_table(out.font);
    out.page = request.page_named ? request.page : known_file_page ? file_page : default_codepage(out.font);
    switch (map_font_to_codepage(out.font, out.page, out.glyphs, out.report)) {
    case codepage_status::ok: break;
    case codepage_status::no_unicode_table: return layout_status::no_unicode_table;
    case codepage_status::no_conversion: return layout_status::no_conversion;
    }
    if (request.fill_from == nullptr) {
        return layout_status::ok;
    }
    return out.page == codepage::font ? layout_status::fill_own_order
                                      : fill_in(read_request, request.fill_from, request.fill_its_height_only, out);
}

const char* layout_refusal_text(layout_status status, const font_layout& layout, const char* font_name,
                                const char* swapped_hint)
{
    said[0] = '\0';
    switch (status) {
    case layout_status::ok: break;
    case layout_status::bad_font:
        if (layout.read == font_status::option_rom) {
            static_cast<void>(std::snprintf(said, sizeof said, text.swapped, font_name,
                                            font_status_text(layout.read, layout.font), swapped_hint));
        } else {
            static_cast<void>(
                std::snprintf(said, sizeof said, text.bad_font, font_name, font_status_text(layout.read, layout.font)));
        }
        break;
    case layout_status::no_unicode_table:
        static_cast<void>(
            std::snprintf(said, sizeof said, text.no_unicode_table, font_name, codepage_name(layout.page)));
        break;
    case layout_status::no_conversion:
        static_cast<void>(std::snprintf(said, sizeof said, text.no_conversion, codepage_name(layout.page)));
        break;
    case layout_status::has_own_table:
        static_cast<void>(std::snprintf(said, sizeof said, text.has_own_table, font_name));
        break;
    case layout_status::fill_bad_font:
        static_cast<void>(std::snprintf(said, sizeof said, text.fill_bad_font, layout.fill_name,
                                        font_status_text(layout.fill_read, second)));
        break;
    case layout_status::fill_no_table:
        static_cast<void>(std::snprintf(said, sizeof said, text.fill_no_table, layout.fill_name));
        break;
    case layout_status::fill_other_height:
        static_cast<void>(std::snprintf(said, sizeof said, text.fill_other_height, layout.fill_name,
                                        long{layout.fill_height}, long{layout.font.height}));
        break;
    case layout_status::fill_own_order:
        static_cast<void>(std::snprintf(said, sizeof said, text.fill_own_order, layout.fill_name));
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
            static_cast<void>(std::snprintf(said, sizeof said,
                                            layout.page_named ? text.own_order_first : text.own_order_first_no_table,
                                            layout.font.file_glyphs));
        } else {
            static_cast<void>(
                std::snprintf(said, sizeof said, "%s", layout.page_named ? text.own_order : text.own_order_no_table));
        }
        return said;
    }
    char filled[512] = "";
    if (report.filled > 0) {
        static_cast<void>(std::snprintf(filled, sizeof filled, text.filled, long{report.filled}, layout.fill_name));
    }
    if (report.missing == 0) {
        static_cast<void>(std::snprintf(said, sizeof said, report.filled > 0 ? text.all_filled : text.all_characters,
                                        codepage_name(layout.page), long{report.characters}));
        std::size_t used = std::strlen(said);
        static_cast<void>(std::snprintf(said + used, sizeof said - used, "%s", filled));
        return said;
    }
    char list[font_glyph_count * 16 + 1] = "";
    if (report.missing <= listed_at_most || layout.list_every_missing) {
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
    static_cast<void>(std::snprintf(said, sizeof said, text.missing_characters, codepage_name(layout.page),
                                    long{report.missing}, long{report.characters},
                                    codepage_fallback_text(report.fallback), filled, list));
    return said;
}
