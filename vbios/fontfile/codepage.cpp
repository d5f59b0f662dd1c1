#include "codepage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <iconv.h>
#include <strings.h>

namespace {

// A code that a page made from another one gives another character.
struct code_change {
    unsigned char code;
    char32_t character;
};

// The pages that glibc's iconv does not know, each as the page it was made from and the codes
// it changed, as their published charts show them.
// 808: 866 with the euro sign in place of the currency sign.
constexpr code_change cp808_changes[] = {{0xFD, 0x20AC}};
// Mazovia (Polish, 1984): 437 with Polish letters where a 437 glyph looks most like them, the
// drawing characters kept.
constexpr code_change mazovia_changes[] = {
    {0x86, 0x0105}, {0x8D, 0x0107}, {0x8F, 0x0104}, {0x90, 0x0118}, {0x91, 0x0119}, {0x92, 0x0142},
    {0x95, 0x0106}, {0x98, 0x015A}, {0x9C, 0x0141}, {0x9E, 0x015B}, {0xA0, 0x0179}, {0xA1, 0x017B},
    {0xA3, 0x00D3}, {0xA4, 0x0144}, {0xA5, 0x0143}, {0xA6, 0x017A}, {0xA7, 0x017C},
};
// Kamenicky (Czech and Slovak, KEYBCS2): 437 with the letters of both alphabets at 80h..ABh and
// the section sign at ADh, the drawing characters kept.
constexpr code_change kamenicky_changes[] = {
    {0x80, 0x010C}, {0x83, 0x010F}, {0x85, 0x010E}, {0x86, 0x0164}, {0x87, 0x010D}, {0x88, 0x011B},
    {0x89, 0x011A}, {0x8A, 0x0139}, {0x8B, 0x00CD}, {0x8C, 0x013E}, {0x8D, 0x013A}, {0x8F, 0x00C1},
    {0x91, 0x017E}, {0x92, 0x017D}, {0x95, 0x00D3}, {0x96, 0x016F}, {0x97, 0x00DA}, {0x98, 0x00FD},
    {0x9B, 0x0160}, {0x9C, 0x013D}, {0x9D, 0x00DD}, {0x9E, 0x0158}, {0x9F, 0x0165}, {0xA0, 0x00E1},
    {0xA1, 0x00ED}, {0xA2, 0x00F3}, {0xA3, 0x00FA}, {0xA4, 0x0148}, {0xA5, 0x0147}, {0xA6, 0x016E},
    {0xA7, 0x00D4}, {0xA8, 0x0161}, {0xA9, 0x0159}, {0xAA, 0x0155}, {0xAB, 0x0154}, {0xAD, 0x00A7},
};

struct codepage_names {
    codepage page;
    const char* name;        // as a user gives it, and as messages show it
    const char* iconv_name;  // as glibc's iconv knows it, or the page this one was made from
    const code_change* changes = nullptr;
    std::size_t change_count = 0;
    const char* note = nullptr;  // what --help says of it, if anything
};

constexpr codepage_names names[] = {
    {codepage::font, "font", nullptr, nullptr, 0, "its own order"},
    {codepage::cp437, "437", "IBM437", nullptr, 0, "the default"},
    {codepage::cp737, "737", "CP737"},
    {codepage::cp775, "775", "IBM775"},
    {codepage::cp808, "808", "IBM866", cp808_changes, std::size(cp808_changes)},
    {codepage::cp850, "850", "IBM850"},
    {codepage::cp852, "852", "IBM852"},
    {codepage::cp855, "855", "IBM855"},
    {codepage::cp857, "857", "IBM857"},
    {codepage::cp858, "858", "IBM858"},
    {codepage::cp860, "860", "IBM860"},
    {codepage::cp861, "861", "IBM861"},
    {codepage::cp862, "862", "IBM862"},
    {codepage::cp863, "863", "IBM863"},
    {codepage::cp864, "864", "IBM864"},
    {codepage::cp865, "865", "IBM865"},
    {codepage::cp866, "866", "IBM866"},
    {codepage::cp869, "869", "IBM869"},
    {codepage::cp874, "874", "IBM874"},
    {codepage::cp1125, "1125", "CP1125"},
    {codepage::koi8_r, "koi8-r", "KOI8-R"},
    {codepage::koi8_u, "koi8-u", "KOI8-U"},
    {codepage::mik, "mik", "MIK"},
    {codepage::mazovia, "mazovia", "IBM437", mazovia_changes, std::size(mazovia_changes)},
    {codepage::kamenicky, "kamenicky", "IBM437", kamenicky_changes, std::size(kamenicky_changes)},
};

// The symbols that the PC's character generator has drawn for the control codes 01h..1Fh
// since the first PC, and that every DOS code page keeps there; iconv gives the control
// characters for those codes. Index 0 stands for 7Fh, the house.
constexpr char32_t pc_symbols[0x20] = {
    0x2302,                                                          // 7Fh house
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,          // faces, suits, bullet
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08h..0Fh
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h..17h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // arrows, triangles
};
constexpr char32_t delete_character = 0x7F;

// The same two triangles under the code points that Linux console fonts list for them.
struct symbol_alternative {
    char32_t symbol;
    char32_t alternative;
};
constexpr symbol_alternative alternatives[] = {
    {0x25BA, 0x25B6},  // 10h pointing right
    {0x25C4, 0x25C0},  // 11h pointing left
};

constexpr char32_t replacement_character = 0xFFFD;

const codepage_names* names_of(codepage page)
{
    for (const auto& entry : names) {
        if (entry.page == page) {
            return &entry;
        }
    }
    return nullptr;
}

// The characters of the 256 codes as iconv converts each byte alone; 0 where it gives none.
bool characters_of(const char* iconv_name, char32_t (&characters)[font_glyph_count])
{
    iconv_t convert = iconv_open("UTF-32LE", iconv_name);
    if (reinterpret_cast<std::intptr_t>(convert) == -1) {
        return false;
    }
    for (int code = 0; code < font_glyph_count; ++code) {
        char byte = static_cast<char>(code);
        char* in = &byte;
        std::size_t in_left = 1;
        unsigned char utf32[8];
        char* out = reinterpret_cast<char*>(utf32);
        std::size_t out_left = sizeof utf32;
        std::size_t converted = iconv(convert, &in, &in_left, &out, &out_left);
        static_cast<void>(iconv(convert, nullptr, nullptr, nullptr, nullptr));  // to the initial state
        bool one_character = converted != static_cast<std::size_t>(-1) && in_left == 0 && out_left == sizeof utf32 - 4;
        char32_t character = 0;
        for (int i = 3; i >= 0 && one_character; --i) {
            character = character << 8 | utf32[i];  // UTF-32LE: the low byte first
        }
        characters[code] = character;
    }
    return iconv_close(convert) == 0;
}

// The glyph that draws the character, trying the alternative code point of a PC symbol.
int glyph_drawing(const font_glyphs& font, char32_t character)
{
    int glyph = glyph_of(font, character);
    for (const auto& pair : alternatives) {
        if (glyph < 0 && pair.symbol == character) {
            glyph = glyph_of(font, pair.alternative);
        }
    }
    return glyph;
}

void copy_glyphs(const font_glyphs& font, const codepage_report& report, unsigned char* glyphs)
{
    auto height = static_cast<std::size_t>(font.height);
    for (int code = 0; code < font_glyph_count; ++code) {
        unsigned char* to = glyphs + static_cast<std::size_t>(code) * height;
        if (report.glyph[code] < 0) {
            std::memset(to, 0, height);
        } else {
            std::memcpy(to, font.bytes + static_cast<std::size_t>(report.glyph[code]) * height, height);
        }
    }
}

}  // namespace

bool parse_codepage_name(const char* name, codepage& out)
{
    // "cp866" is "866".
    const char* bare = strncasecmp(name, "cp", 2) == 0 && name[2] >= '0' && name[2] <= '9' ? name + 2 : name;
    for (const auto& entry : names) {
        if (strcasecmp(bare, entry.name) == 0) {
            out = entry.page;
            return true;
        }
    }
    return false;
}

// The numbers DOS code page files give the pages whose names are not numbers.
struct page_number {
    codepage page;
    int numbers[2];
};
constexpr page_number page_numbers[] = {
    {codepage::koi8_r, {878, 0}},    {codepage::koi8_u, {1168, 0}},     {codepage::mik, {3021, 0}},
    {codepage::mazovia, {667, 790}}, {codepage::kamenicky, {895, 867}},
};

void codepage_numbers(codepage page, int (&numbers)[2])
{
    numbers[0] = 0;
    numbers[1] = 0;
    for (const auto& entry : page_numbers) {
        if (entry.page == page) {
            numbers[0] = entry.numbers[0];
            numbers[1] = entry.numbers[1];
            return;
        }
    }
    const char* name = codepage_name(page);
    numbers[0] = name[0] >= '0' && name[0] <= '9' ? std::atoi(name) : 0;
}

bool codepage_of_number(int number, codepage& out)
{
    for (const auto& entry : names) {
        int numbers[2];
        codepage_numbers(entry.page, numbers);
        if (number != 0 && (numbers[0] == number || numbers[1] == number)) {
            out = entry.page;
            return true;
        }
    }
    return false;
}

const char* codepage_name(codepage page)
{
    const codepage_names* entry = names_of(page);
    return entry != nullptr ? entry->name : "unknown";
}

const char* codepage_fallback_text(codepage_fallback fallback)
{
    switch (fallback) {
    case codepage_fallback::replacement_glyph: return "the font's replacement glyph";
    case codepage_fallback::question_mark: return "?";
    case codepage_fallback::blank: break;
    }
    return "blanks";
}

bool is_codepage_name(const char* name)
{
    codepage page = codepage::font;
    return parse_codepage_name(name, page);
}

// Every name but font's, then font's: "437, 850, ..., koi8-u or font", with the notes when asked.
const char* codepage_list(bool with_notes)
{
    static char list[512];
    std::size_t used = 0;
    list[0] = '\0';
    constexpr int count = static_cast<int>(sizeof names / sizeof names[0]);
    for (int listed = 0; listed < count; ++listed) {
        const codepage_names& entry = names[(listed + 1) % count];  // font, the first, comes last
        const char* joint = listed == 0 ? "" : listed < count - 1 ? ", " : with_notes ? ", or " : " or ";
        bool noted = with_notes && entry.note != nullptr;
        int n = std::snprintf(list + used, sizeof list - used, "%s%s%s%s%s", joint, entry.name, noted ? " (" : "",
                              noted ? entry.note : "", noted ? ")" : "");
        used += n > 0 ? static_cast<std::size_t>(n) : 0;
        used = used < sizeof list ? used : sizeof list - 1;
    }
    return list;
}

const char* codepage_choices()
{
    return codepage_list(false);
}

const char* codepage_help_list()
{
    return codepage_list(true);
}

bool characters_of_codepage(codepage page, char32_t (&characters)[font_glyph_count])
{
    const codepage_names* entry = names_of(page);
    if (entry == nullptr || entry->iconv_name == nullptr || !characters_of(entry->iconv_name, characters)) {
        return false;
    }
    for (std::size_t i = 0; i < entry->change_count; ++i) {
        characters[entry->changes[i].code] = entry->changes[i].character;
    }
    // A control code shows the PC's symbol, for KOI8 too: a screen cell has no control.
    for (char32_t& character : characters) {
        if (character == delete_character) {
            character = pc_symbols[0];
        } else if (character > 0 && character < 0x20) {
            character = pc_symbols[character];
        }
    }
    return true;
}

font_request codepage_request(codepage page, int size, char32_t (&characters)[request_characters])
{
    font_request request;
    request.size = size;
    codepage_numbers(page, request.cpi_codepages);
    char32_t of_page[font_glyph_count];
    if (page != codepage::font && characters_of_codepage(page, of_page)) {
        std::memcpy(characters, of_page, sizeof of_page);
        static_assert(std::size(alternatives) == request_characters - font_glyph_count);
        for (std::size_t i = 0; i < std::size(alternatives); ++i) {
            characters[font_glyph_count + i] = alternatives[i].alternative;
        }
        request.characters = characters;
        request.character_count = request_characters;
    }
    return request;
}

codepage_status map_font_to_codepage(const font_glyphs& font, codepage page, unsigned char* glyphs,
                                     codepage_report& report)
{
    report.characters = 0;
    report.missing = 0;
    report.filled = 0;
    std::memset(report.is_filled, 0, sizeof report.is_filled);
    report.fallback = codepage_fallback::blank;
    std::memset(report.character, 0, sizeof report.character);
    std::memset(report.is_missing, 0, sizeof report.is_missing);
    if (page == codepage::font) {
        for (int code = 0; code < font_glyph_count; ++code) {
            report.glyph[code] = code;
        }
        copy_glyphs(font, report, glyphs);
        return codepage_status::ok;
    }
    if (!has_unicode_table(font)) {
        return codepage_status::no_unicode_table;
    }
    char32_t characters[font_glyph_count];
    if (!characters_of_codepage(page, characters)) {
        return codepage_status::no_conversion;
    }

    int fallback_glyph = glyph_of(font, replacement_character);
    report.fallback = codepage_fallback::replacement_glyph;
    if (fallback_glyph < 0) {
        fallback_glyph = glyph_of(font, U'?');
        report.fallback = fallback_glyph < 0 ? codepage_fallback::blank : codepage_fallback::question_mark;
    }
    for (int code = 0; code < font_glyph_count; ++code) {
        char32_t character = characters[code];
        report.character[code] = character;
        report.glyph[code] = -1;
        if (character == 0) {
            continue;  // 00h, or a code without a character
        }
        ++report.characters;
        report.glyph[code] = glyph_drawing(font, character);
        if (report.glyph[code] < 0) {
            report.is_missing[code] = true;
            report.glyph[code] = fallback_glyph;
            ++report.missing;
        }
    }
    copy_glyphs(font, report, glyphs);
    return codepage_status::ok;
}

codepage_status give_font_codepage(font_glyphs& font, codepage page)
{
    char32_t characters[font_glyph_count];
    if (!characters_of_codepage(page, characters)) {
        return codepage_status::no_conversion;
    }
    font.unicode_count = 0;
    for (int code = 0; code < font_glyph_count && font.unicode_count < max_unicode_entries; ++code) {
        if (characters[code] != 0) {
            font.unicode[font.unicode_count++] = {characters[code], static_cast<std::uint16_t>(code)};
        }
    }
    return codepage_status::ok;
}

int fill_missing_from(const font_glyphs& second, unsigned char* glyphs, codepage_report& report)
{
    auto height = static_cast<std::size_t>(second.height);
    int filled = 0;
    for (int code = 0; code < font_glyph_count; ++code) {
        int glyph = report.is_missing[code] ? glyph_drawing(second, report.character[code]) : -1;
        if (glyph < 0) {
            continue;
        }
        std::memcpy(glyphs + static_cast<std::size_t>(code) * height,
                    second.bytes + static_cast<std::size_t>(glyph) * height, height);
        report.glyph[code] = glyph;
        report.is_missing[code] = false;
        report.is_filled[code] = true;
        --report.missing;
        ++filled;
    }
    report.filled += filled;
    return filled;
}
