#include "vbiosfont_command.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "codepage.h"
#include "file_stream.h"
#include "font_file.h"
#include "font_picture.h"
#include "font_tables.h"
#include "information_option.h"
#include "psf_font.h"
#include "say.h"
#include "vbios_image.h"
#include "vbios_pack.h"
#include "vbiosfont_messages.h"

namespace {

struct table_by_hand {
    const char* text;  // as given
    long offset;
    int height;
    bool list;  // 9xH: a list of 9-dot glyphs
};

table_by_hand by_hand[max_font_tables + max_alternate_tables];
int by_hand_count = 0;
bool codepage_given = false;
bool fast_given = false;
codepage named_page = codepage::font;
vbios_image image;
font_search found;
font_glyphs fonts[max_font_tables];
// Each font's 256 glyphs as they go into its table, and how they were laid out.
unsigned char laid_out[max_font_tables][font_glyph_count * max_glyph_height];
codepage_report layouts[max_font_tables];
codepage pages[max_font_tables];
char32_t characters[font_glyph_count];
unsigned char packed[max_image_file_bytes];

// "8x16=0x73C0": a height of 1..32 and a hexadecimal offset, 0x optional; "9x16=0x83C0" a list.
bool parse_at(const char* text, table_by_hand& table)
{
    bool list = std::strncmp(text, "9x", 2) == 0;
    if (std::strncmp(text, "8x", 2) != 0 && !list) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    long height = std::strtol(text + 2, &end, 10);
    if (end == text + 2 || *end != '=' || height < 1 || height > max_table_height) {
        return false;
    }
    const char* hex = end + 1;
    if (std::strncmp(hex, "0x", 2) == 0 || std::strncmp(hex, "0X", 2) == 0) {
        hex += 2;
    }
    if (*hex == '\0' || *hex == '-' || *hex == '+' || *hex == ' ') {
        return false;
    }
    long offset = std::strtol(hex, &end, 16);
    if (*end != '\0' || errno != 0) {
        return false;
    }
    if (list && height != 14 && height != 16) {
        return false;
    }
    table = {text, offset, static_cast<int>(height), list};
    return true;
}

vbiosfont_status load_image(const char* name)
{
    switch (read_vbios_image(name, image)) {
    case image_status::ok: return vbiosfont_ok;
    case image_status::cannot_open: say(vbiosfont_text.cannot_read, name, std::strerror(errno)); break;
    case image_status::read_failed: say(vbiosfont_text.read_failed, name); break;
    case image_status::not_regular_file: say(vbiosfont_text.not_regular, name); break;
    case image_status::too_large: say(vbiosfont_text.too_large, name); break;
    case image_status::not_option_rom: say(vbiosfont_text.not_option_rom, name); return vbiosfont_not_a_rom;
    case image_status::cut_short:
        say(vbiosfont_text.cut_short, name, image.image_bytes, image.file_bytes);
        return vbiosfont_not_a_rom;
    }
    return vbiosfont_cannot_read;
}

// Says why a table or list given by hand cannot be where it was given.
vbiosfont_status say_refused(const table_by_hand& given, by_hand_status status)
{
    const char* why = nullptr;
    switch (status) {
    case by_hand_status::ok: return vbiosfont_ok;
    case by_hand_status::bad_height: say(vbiosfont_text.bad_at, given.text); return vbiosfont_usage;
    case by_hand_status::outside_image:
        say(vbiosfont_text.at_outside, given.text, image.image_bytes);
        return vbiosfont_bad_place;
    case by_hand_status::past_64k: why = vbiosfont_text.past_64k; break;
    case by_hand_status::covers_header: why = vbiosfont_text.covers_header; break;
    case by_hand_status::covers_init: why = vbiosfont_text.covers_init; break;
    case by_hand_status::covers_pci: why = vbiosfont_text.covers_pci; break;
    case by_hand_status::covers_init_flag: why = vbiosfont_text.covers_init_flag; break;
    case by_hand_status::covers_table: why = vbiosfont_text.covers_table; break;
    case by_hand_status::covers_list: why = vbiosfont_text.covers_list; break;
    case by_hand_status::not_a_list: why = vbiosfont_text.not_a_list; break;
    }
    say(vbiosfont_text.at_refused, given.text, why);
    return vbiosfont_bad_place;
}

// The image's tables and lists: those the search finds, and those given by hand in their place
// (the lists looked for again beside tables given by hand).
vbiosfont_status search_tables()
{
    find_font_tables(image.bytes, image.image_bytes, found);
    for (int pass = 0; pass < 2; ++pass) {
        bool lists = pass == 1;
        for (int t = 0; t < by_hand_count; ++t) {
            if (by_hand[t].list == lists) {
                (lists ? forget_lists_of_height : forget_tables_of_height)(found, by_hand[t].height);
            }
        }
        for (int t = 0; t < by_hand_count; ++t) {
            const table_by_hand& given = by_hand[t];
            if (given.list != lists) {
                continue;
            }
            by_hand_status status = lists ? add_list_by_hand(found, image.bytes, given.offset, given.height)
                                          : add_table_by_hand(found, given.offset, given.height, image.image_bytes);
            if (status != by_hand_status::ok) {
                return say_refused(given, status);
            }
        }
        if (!lists && by_hand_count > 0) {
            find_alternate_lists(image.bytes, found);
        }
    }
    return vbiosfont_ok;
}

vbiosfont_status read_and_search(const char* name)
{
    vbiosfont_status status = load_image(name);
    return status != vbiosfont_ok ? status : search_tables();
}

const font_table* table_of(int height)
{
    for (int t = 0; t < found.table_count; ++t) {
        if (found.tables[t].height == height) {
            return &found.tables[t];
        }
    }
    return nullptr;
}

void say_table(const font_table& table)
{
    say(vbiosfont_text.table, table.height, table.offset, table_glyphs);
    if (table.by_hand) {
        say_text(vbiosfont_text.by_hand);
    } else {
        say(table.code_references == 1 ? vbiosfont_text.code_reference : vbiosfont_text.code_references,
            table.code_references);
    }
    if (table.upper_half_referenced) {
        say(vbiosfont_text.upper_half, table.offset + upper_half_offset);
    }
    if (table.pointed_to) {
        say_text(vbiosfont_text.pointed_to);
    }
    bool cp437 = has_cp437_shapes(image.bytes + table.offset, table.height);
    say_text(cp437 ? vbiosfont_text.cp437_shapes : vbiosfont_text.other_shapes);
    if (!table.by_hand && table.sureness == certainty::one_of_two) {
        say(vbiosfont_text.one_of_two, table.height);
    } else if (!table.by_hand && table.sureness == certainty::likely) {
        say(vbiosfont_text.likely, table.height, table.offset);
    }
    say_text(vbiosfont_text.line_end);
}

void say_alternate(const alternate_table& list)
{
    say(vbiosfont_text.alternate, list.height, list.offset);
    if (list.entries == 0) {
        say_text(vbiosfont_text.alternate_empty);
    } else {
        say(vbiosfont_text.alternate_glyphs, list.entries);
    }
    if (list.by_hand) {
        say_text(vbiosfont_text.by_hand);
    } else {
        if (list.entries > 0) {
            say_text(vbiosfont_text.kept_rows);
        }
        say(list.code_references == 1 ? vbiosfont_text.code_reference : vbiosfont_text.code_references,
            list.code_references);
    }
    if (list.pointed_to) {
        say_text(vbiosfont_text.pointed_to);
    }
    if (list.after_table) {
        say(vbiosfont_text.after_table, list.height);
    }
    if (!list.sure) {
        say(vbiosfont_text.list_one_of_two, list.height);
    }
    say_text(vbiosfont_text.line_end);
}

vbiosfont_status run_find(const char* name)
{
    vbiosfont_status status = read_and_search(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    say(vbiosfont_text.image, name, image.image_bytes / rom_block_bytes, image.image_bytes);
    if (image.pci.present) {
        say(vbiosfont_text.image_pci, image.pci.vendor, image.pci.device);
    }
    if (image.file_bytes > image.image_bytes) {
        say(vbiosfont_text.image_more, image.file_bytes - image.image_bytes);
    }
    say_text(vbiosfont_text.image_end);
    for (int t = 0; t < found.table_count; ++t) {
        say_table(found.tables[t]);
    }
    for (int a = 0; a < found.alternate_count; ++a) {
        say_alternate(found.alternates[a]);
    }
    if (image.flag.set) {
        say(vbiosfont_text.flag_set, image.flag.offset);
        say_text(vbiosfont_text.start_from);
    } else if (image.flag.found) {
        say(vbiosfont_text.flag_clear, image.flag.offset);
    }
    if (image.sum != 0) {
        say(vbiosfont_text.bad_sum, static_cast<unsigned>(image.sum));
    }
    if (image.pci.present && image.pci.image_blocks != image.image_bytes / rom_block_bytes) {
        say(vbiosfont_text.pci_length, image.image_bytes / rom_block_bytes, image.pci.image_blocks);
    }
    if (found.table_count == 0) {
        say(vbiosfont_text.no_tables, name);
        return vbiosfont_no_table;
    }
    return vbiosfont_ok;
}

// Says what went wrong with the output, and gives the status for it.
vbiosfont_status say_output_status(output_status status, const char* output)
{
    switch (status) {
    case output_status::ok: return vbiosfont_ok;
    case output_status::same_file: say(vbiosfont_text.same_as_image, output); return vbiosfont_same_file;
    case output_status::standard_output:
        say(vbiosfont_text.cannot_create, output, vbiosfont_text.is_standard_output);
        return vbiosfont_cannot_create;
    case output_status::cannot_create:
        say(vbiosfont_text.cannot_create, output, std::strerror(errno));
        return vbiosfont_cannot_create;
    case output_status::write_failed: break;
    }
    say(vbiosfont_text.write_failed, output);
    return vbiosfont_write_failed;
}

// Creates the output, or says why not; nullptr and the status then.
std::FILE* open_output(const char* path, vbiosfont_status& status)
{
    output_status created = output_status::ok;
    std::FILE* out = create_vbios_output(path, created);
    status = say_output_status(created, path);
    return out;
}

vbiosfont_status run_show(const char* name, const char* picture)
{
    vbiosfont_status status = read_and_search(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    if (found.table_count == 0) {
        say(vbiosfont_text.no_tables, name);
        return vbiosfont_no_table;
    }
    std::FILE* out = open_output(picture, status);
    if (out == nullptr) {
        return status;
    }
    bool drawn = write_font_picture(out, image.bytes, found.tables, found.table_count);
    status = say_output_status(close_vbios_output(out, drawn), picture);
    if (status != vbiosfont_ok) {
        return status;
    }
    picture_size size = font_picture_size(found.tables, found.table_count);
    say(vbiosfont_text.drawn, picture, found.table_count, size.width, size.height);
    return vbiosfont_ok;
}

// "16" or "8x16".
int parse_height(const char* text)
{
    const char* digits = std::strncmp(text, "8x", 2) == 0 ? text + 2 : text;
    char* end = nullptr;
    long height = std::strtol(digits, &end, 10);
    bool whole = end != digits && *end == '\0' && digits[0] >= '0' && digits[0] <= '9';
    return whole && height >= 1 && height <= max_table_height ? static_cast<int>(height) : 0;
}

vbiosfont_status run_get(const char* name, const char* height_text, const char* font_name)
{
    int height = parse_height(height_text);
    if (height == 0) {
        say_text(vbiosfont_text.usage);
        return vbiosfont_usage;
    }
    vbiosfont_status status = read_and_search(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    const font_table* table = table_of(height);
    if (table == nullptr) {
        say(vbiosfont_text.no_table_of, name, height);
        return vbiosfont_no_table;
    }
    // The order the glyphs are in: as told, or code page 437 when they have its shapes.
    codepage page = codepage_given                                          ? named_page
                    : has_cp437_shapes(image.bytes + table->offset, height) ? codepage::cp437
                                                                            : codepage::font;
    if (codepage_given && page != codepage::font && !characters_of_codepage(page, characters)) {
        say(vbiosfont_text.no_conversion, codepage_name(page));
        return vbiosfont_no_conversion;
    }
    std::FILE* out = open_output(font_name, status);
    if (out == nullptr) {
        return status;
    }
    const unsigned char* glyphs = image.bytes + table->offset;
    bool mapped = characters_of_codepage(page, characters);
    if (page != codepage::font && !mapped) {
        say(vbiosfont_text.no_conversion, codepage_name(page));  // written without a table
    }
    bool written = write_psf1(out, glyphs, height, mapped ? characters : nullptr);
    status = say_output_status(close_vbios_output(out, written), font_name);
    if (status != vbiosfont_ok) {
        return status;
    }
    if (mapped) {
        say(vbiosfont_text.got_table, font_name, height, table->offset, codepage_name(page));
    } else {
        say(codepage_given ? vbiosfont_text.got_own_order : vbiosfont_text.got_plain, font_name, height, table->offset);
    }
    return vbiosfont_ok;
}

// Lays out the font's glyphs for the table, code by code: for the code page named, or the PC's
// own for a font that says which characters its glyphs draw, as mkfontrom does.
vbiosfont_status prepare_for_rom(const char* font_name, int f)
{
    pages[f] = codepage_given ? named_page : has_unicode_table(fonts[f]) ? codepage::cp437 : codepage::font;
    switch (map_font_to_codepage(fonts[f], pages[f], laid_out[f], layouts[f])) {
    case codepage_status::ok: return vbiosfont_ok;
    case codepage_status::no_unicode_table:
        say(vbiosfont_text.no_unicode_table, font_name, codepage_name(pages[f]));
        return vbiosfont_bad_font;
    case codepage_status::no_conversion: break;
    }
    say(vbiosfont_text.no_conversion, codepage_name(pages[f]));
    return vbiosfont_no_conversion;
}

// The end of a table's line: how its glyphs were laid out.
void say_layout(int f)
{
    const codepage_report& layout = layouts[f];
    if (pages[f] == codepage::font) {
        say_text(codepage_given ? vbiosfont_text.own_order : vbiosfont_text.own_order_no_table);
    } else if (layout.missing == 0) {
        say(vbiosfont_text.all_characters, codepage_name(pages[f]));
    } else {
        say(vbiosfont_text.missing_characters, codepage_name(pages[f]), long{layout.missing}, long{layout.characters},
            codepage_fallback_text(layout.fallback));
    }
}

// The image as flashed, or a refusal with its message: a copy after init never initialises
// again, and no BIOS runs an image whose bytes do not sum to 0.
vbiosfont_status check_as_flashed(const char* name)
{
    if (image.flag.set) {
        say(vbiosfont_text.post_init, name, image.flag.offset);
        say_text(vbiosfont_text.start_from);
        return vbiosfont_not_as_flashed;
    }
    if (image.sum != 0) {
        say(vbiosfont_text.not_summed, name, static_cast<unsigned>(image.sum));
        say_text(vbiosfont_text.start_from);
        return vbiosfont_not_as_flashed;
    }
    return vbiosfont_ok;
}

vbiosfont_status read_fonts(const char* name, char** font_names, int font_count)
{
    for (int f = 0; f < font_count; ++f) {
        font_status status = read_font_file(font_names[f], fonts[f]);
        if (status != font_status::ok) {
            say(vbiosfont_text.bad_font, font_names[f], font_status_text(status, fonts[f]));
            return vbiosfont_bad_font;
        }
        for (int before = 0; before < f; ++before) {
            if (fonts[before].height == fonts[f].height) {
                say(vbiosfont_text.two_fonts, font_names[before], font_names[f], fonts[f].height);
                return vbiosfont_two_fonts;
            }
        }
        if (table_of(fonts[f].height) == nullptr) {
            say(vbiosfont_text.no_table_of, name, fonts[f].height);
            return vbiosfont_no_table;
        }
        vbiosfont_status prepared = prepare_for_rom(font_names[f], f);
        if (prepared != vbiosfont_ok) {
            return prepared;
        }
    }
    return vbiosfont_ok;
}

// put writes a height's table and empties its lists only when the search is sure of them (or
// they were given by hand): otherwise it says which to give with --at.
vbiosfont_status check_sure(const char* name, int height)
{
    const font_table* tables[2] = {};
    int count = 0;
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        if (table.height == height && !table.by_hand && table.sureness != certainty::sure && count < 2) {
            tables[count++] = &table;
        }
    }
    if (count == 2) {
        say(vbiosfont_text.two_tables, name, height, tables[0]->offset, tables[1]->offset, height);
        return vbiosfont_unsure;
    }
    if (count == 1) {
        say(vbiosfont_text.likely_table, name, height, tables[0]->offset, height, tables[0]->offset);
        return vbiosfont_unsure;
    }
    const alternate_table* lists[2] = {};
    for (int a = 0; a < found.alternate_count; ++a) {
        const alternate_table& list = found.alternates[a];
        if (list.height == height && !list.sure && count < 2) {
            lists[count++] = &list;
        }
    }
    if (count == 2) {
        say(vbiosfont_text.two_lists, name, height, lists[0]->offset, lists[1]->offset, height);
        return vbiosfont_unsure;
    }
    return vbiosfont_ok;
}

vbiosfont_status run_put(const char* name, const char* output, char** font_names, int font_count)
{
    if (font_count > max_font_tables) {
        say_text(vbiosfont_text.usage);
        return vbiosfont_usage;
    }
    vbiosfont_status status = read_and_search(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    status = check_as_flashed(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    long last_byte = image.image_bytes - 1;
    for (int t = 0; t < found.table_count; ++t) {
        if (last_byte < found.tables[t].offset + table_glyphs * found.tables[t].height) {
            say(vbiosfont_text.last_byte_taken, name, last_byte);
            return vbiosfont_no_sum_byte;
        }
    }
    for (int a = 0; a < found.alternate_count; ++a) {
        if (last_byte < found.alternates[a].offset + alternate_bytes(found.alternates[a])) {
            say(vbiosfont_text.last_byte_taken, name, last_byte);
            return vbiosfont_no_sum_byte;
        }
    }
    status = read_fonts(name, font_names, font_count);
    if (status != vbiosfont_ok) {
        return status;
    }
    for (int f = 0; f < font_count; ++f) {
        status = check_sure(name, fonts[f].height);
        if (status != vbiosfont_ok) {
            return status;
        }
    }
    for (int f = 0; f < font_count; ++f) {
        if (names_same_file(output, font_names[f])) {
            say(vbiosfont_text.same_as_font, output);
            return vbiosfont_same_file;
        }
    }
    std::FILE* out = open_output(output, status);
    if (out == nullptr) {
        return status;
    }
    unsigned char* bytes = vbios_image_bytes();
    for (int f = 0; f < font_count; ++f) {
        int height = fonts[f].height;
        for (int t = 0; t < found.table_count; ++t) {
            const font_table& table = found.tables[t];
            if (table.height == height) {
                std::memcpy(bytes + table.offset, laid_out[f],
                            static_cast<std::size_t>(table_glyphs) * static_cast<std::size_t>(height));
                say(vbiosfont_text.replaced, height, table.offset, font_names[f]);
                say_layout(f);
            }
        }
        // The BIOS would draw the old alternates over the new glyphs in 9-dot modes.
        for (int a = 0; a < found.alternate_count; ++a) {
            const alternate_table& list = found.alternates[a];
            if (list.height == height && list.entries > 0) {
                bytes[list.offset] = 0;
                say(vbiosfont_text.emptied, list.height, list.offset, list.entries);
            }
        }
    }
    put_correction_byte(bytes, image.image_bytes);
    auto file_bytes = static_cast<std::size_t>(image.file_bytes);
    bool written = std::fwrite(bytes, 1, file_bytes, out) == file_bytes;
    status = say_output_status(close_vbios_output(out, written), output);
    if (status == vbiosfont_ok) {
        say(vbiosfont_text.put_done, output, image.file_bytes, last_byte, static_cast<unsigned>(bytes[last_byte]));
    }
    return status;
}

vbiosfont_status pack_refused(vbios_pack_status status)
{
    switch (status) {
    case vbios_pack_status::ok: return vbiosfont_ok;
    case vbios_pack_status::not_option_rom: return vbiosfont_not_a_rom;
    case vbios_pack_status::bad_sum: return vbiosfont_not_as_flashed;
    case vbios_pack_status::too_large: return vbiosfont_too_large;
    case vbios_pack_status::pci_length_differs: return vbiosfont_pci_length;
    case vbios_pack_status::not_smaller: return vbiosfont_not_smaller;
    case vbios_pack_status::no_room:
    case vbios_pack_status::packing_failed: break;
    }
    return vbiosfont_pack_failed;
}

// Makes the image carry itself packed, behind init code that unpacks it at boot.
vbiosfont_status run_pack(const char* name, const char* output)
{
    vbiosfont_status status = load_image(name);
    if (status == vbiosfont_ok) {
        status = check_as_flashed(name);
    }
    if (status != vbiosfont_ok) {
        return status;
    }
    // Packed first: a refusal leaves no output.
    vbios_pack_result result = pack_vbios(image.bytes, image.file_bytes, fast_given, packed, max_image_file_bytes);
    if (result.status != vbios_pack_status::ok) {
        say(vbiosfont_text.not_packed, name, vbios_pack_status_text(result.status));
        return pack_refused(result.status);
    }
    std::FILE* out = open_output(output, status);
    if (out == nullptr) {
        return status;
    }
    auto bytes = static_cast<std::size_t>(result.output_bytes);
    bool written = std::fwrite(packed, 1, bytes, out) == bytes;
    status = say_output_status(close_vbios_output(out, written), output);
    if (status == vbiosfont_ok) {
        say(vbiosfont_text.packed, output, result.original_blocks, result.packed_blocks, result.stream_bytes,
            result.code_bytes, fast_given ? "unpack_fast" : "unpack_small", result.output_bytes);
    }
    return status;
}

// The options after the verb, in any order: --at as often as needed, --codepage and --fast
// once. first is the first argument after the verb, and then the first name.
vbiosfont_status parse_options(int argc, char** argv, int& first)
{
    by_hand_count = 0;
    codepage_given = false;
    fast_given = false;
    for (; first < argc; first += 2) {
        const char* option = argv[first];
        if (std::strcmp(option, "--fast") == 0) {
            if (fast_given) {
                say(vbiosfont_text.given_twice, option);
                return vbiosfont_usage;
            }
            fast_given = true;
            --first;  // an option without a value
            continue;
        }
        bool at = std::strcmp(option, "--at") == 0;
        if (!at && std::strcmp(option, "--codepage") != 0) {
            return vbiosfont_ok;
        }
        if (first + 1 >= argc) {
            if (at) {
                say_text(vbiosfont_text.usage);
            } else {
                say(vbiosfont_text.no_codepage, codepage_choices());
            }
            return vbiosfont_usage;
        }
        const char* value = argv[first + 1];
        if (at &&
            (by_hand_count == max_font_tables + max_alternate_tables || !parse_at(value, by_hand[by_hand_count]))) {
            say(vbiosfont_text.bad_at, value);
            return vbiosfont_usage;
        }
        if (at) {
            ++by_hand_count;
            continue;
        }
        if (codepage_given) {
            say(vbiosfont_text.given_twice, option);
            return vbiosfont_usage;
        }
        if (!parse_codepage_name(value, named_page)) {
            say(vbiosfont_text.unknown_codepage, value, codepage_choices());
            return vbiosfont_usage;
        }
        codepage_given = true;
    }
    return vbiosfont_ok;
}

}  // namespace

vbiosfont_status run_vbiosfont(int argc, char** argv)
{
    if (answer_information_option(
            argc, argv, {.help = vbiosfont_text.help, .version = vbiosfont_text.version, .print = say_text})) {
        return vbiosfont_ok;
    }
    if (argc < 2) {
        say_text(vbiosfont_text.usage);
        return vbiosfont_usage;
    }
    const char* verb = argv[1];
    int first_name = 2;
    vbiosfont_status parsed = parse_options(argc, argv, first_name);
    if (parsed != vbiosfont_ok) {
        return parsed;
    }
    bool takes_codepage = std::strcmp(verb, "put") == 0 || std::strcmp(verb, "get") == 0;
    if (codepage_given && !takes_codepage) {
        say_text(vbiosfont_text.codepage_not_here);
        say_text(vbiosfont_text.usage);
        return vbiosfont_usage;
    }
    bool packing = std::strcmp(verb, "pack") == 0;
    if ((fast_given && !packing) || (packing && by_hand_count > 0)) {
        say_text(packing ? vbiosfont_text.usage : vbiosfont_text.fast_not_here);
        if (!packing) {
            say_text(vbiosfont_text.usage);
        }
        return vbiosfont_usage;
    }
    int names = argc - first_name;
    char** name = argv + first_name;
    if (std::strcmp(verb, "find") == 0 && names == 1) {
        return run_find(name[0]);
    }
    if (std::strcmp(verb, "show") == 0 && names == 2) {
        return run_show(name[0], name[1]);
    }
    if (std::strcmp(verb, "get") == 0 && names == 3) {
        return run_get(name[0], name[1], name[2]);
    }
    if (std::strcmp(verb, "put") == 0 && names >= 3) {
        return run_put(name[0], name[1], name + 2, names - 2);
    }
    if (packing && names == 2) {
        return run_pack(name[0], name[1]);
    }
    say_text(vbiosfont_text.usage);
    return vbiosfont_usage;
}
