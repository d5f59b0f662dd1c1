#include "vbiosfont_command.h"

#include <cerrno>
#include <cstring>

#include "codepage.h"
#include "file_stream.h"
#include "font_file.h"
#include "font_picture.h"
#include "font_tables.h"
#include "command_line.h"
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
};

// Everything one run of the program holds, from the command line to the output.
struct vbiosfont_run {
    table_by_hand by_hand[max_font_tables];
    int by_hand_count;
    bool codepage_given;
    codepage named_page;
    bool fast;
    vbios_image image;
    font_search found;
    font_glyphs fonts[max_font_tables];
    // Each font's 256 glyphs as they go into its table, and how they were laid out.
    unsigned char laid_out[max_font_tables][font_glyph_count * max_glyph_height];
    codepage_report layouts[max_font_tables];
    codepage pages[max_font_tables];
    char32_t characters[font_glyph_count];
    unsigned char packed[max_image_file_bytes];
};

vbiosfont_run run;  // one run a process

// "8x16=0x73C0": a height of 1..32 and a hexadecimal offset, 0x optional.
bool parse_at(const char* text, table_by_hand& table)
{
    const char* equals = std::strchr(text, '=');
    long height = 0;
    long offset = 0;
    if (std::strncmp(text, "8x", 2) != 0 || equals == nullptr ||
        !read_number(text + 2, static_cast<std::size_t>(equals - text - 2), 10, 1, max_table_height, height)) {
        return false;
    }
    const char* hex = equals + 1;
    if (std::strncmp(hex, "0x", 2) == 0 || std::strncmp(hex, "0X", 2) == 0) {
        hex += 2;
    }
    if (!read_number(hex, 16, 0, max_image_file_bytes, offset)) {
        return false;
    }
    table = {text, offset, static_cast<int>(height)};
    return true;
}

bool is_table_by_hand(const char* text)
{
    table_by_hand table{};
    return parse_at(text, table);
}

// The verbs and the options, from which the parser, the usage lines and --help are made.
enum verb_index { verb_find, verb_show, verb_get, verb_put, verb_pack };
constexpr verb_row verbs[] = {
    {"find", "<image>", 1, 1},
    {"show", "<image> <picture.png>", 2, 2},
    {"get", "<image> <H> <font.psf>", 3, 3},
    {"put", "<image> <out> <font>...", 3, 2 + max_font_tables},
    {"pack", "<image> <out>", 2, 2},
};
constexpr unsigned verb_bit(verb_index verb)
{
    return 1U << verb;
}

constexpr option_row options[] = {
    {.name = "--at",
     .value_name = "8xH=0xOFF",
     .value_what = "a table",
     .accepts = is_table_by_hand,
     .value_hint = "give a table as 8xH=0xOFF, H from 1 to 32, for example --at 8x16=0x73C0",
     .most = max_font_tables,
     .verbs = verb_bit(verb_find) | verb_bit(verb_show) | verb_bit(verb_get) | verb_bit(verb_put),
     .help = "a table the search does not find, by hand"},
    {.name = "--codepage",
     .value_name = "CP",
     .value_what = "a code page",
     .accepts = is_codepage_name,
     .choices = codepage_choices,
     .verbs = verb_bit(verb_get) | verb_bit(verb_put),
     .help = "put: lays out the glyphs of a font with a Unicode table for the code page CP: %s; get: the code "
             "page of the Unicode table",
     .help_list = codepage_help_list},
    {.name = "--fast", .verbs = verb_bit(verb_pack), .help = "pack: unpack with unpack_fast, faster and longer"},
    help_row,
    version_row,
};

constexpr command_syntax syntax = {
    .program = "vbiosfont",
    .options = options,
    .option_count = static_cast<int>(sizeof options / sizeof options[0]),
    .verbs = verbs,
    .verb_count = static_cast<int>(sizeof verbs / sizeof verbs[0]),
    .names = "",
    .usage_about = "",
    .help_about = vbiosfont_text.help_about,
    .version = vbiosfont_text.version,
    .help_column = 21,
};

vbiosfont_status load_image(const char* name)
{
    switch (read_vbios_image(name, run.image)) {
    case image_status::ok: return vbiosfont_ok;
    case image_status::cannot_open: say(vbiosfont_text.cannot_read, name, std::strerror(errno)); break;
    case image_status::read_failed: say(vbiosfont_text.read_failed, name); break;
    case image_status::not_regular_file: say(vbiosfont_text.not_regular, name); break;
    case image_status::too_large: say(vbiosfont_text.too_large, name); break;
    case image_status::not_option_rom: say(vbiosfont_text.not_option_rom, name); return vbiosfont_not_a_rom;
    case image_status::cut_short:
        say(vbiosfont_text.cut_short, name, run.image.image_bytes, run.image.file_bytes);
        return vbiosfont_not_a_rom;
    }
    return vbiosfont_cannot_read;
}

// The image's tables: those the search finds, and those given by hand in their place.
vbiosfont_status search_tables()
{
    find_font_tables(run.image.bytes, run.image.image_bytes, run.found);
    for (int t = 0; t < run.by_hand_count; ++t) {
        if (add_table_by_hand(run.found, run.by_hand[t].offset, run.by_hand[t].height, run.image.image_bytes) !=
            by_hand_status::ok) {
            say_usage_error(syntax, vbiosfont_text.at_outside, run.by_hand[t].text, run.image.image_bytes);
            return vbiosfont_usage;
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
    for (int t = 0; t < run.found.table_count; ++t) {
        if (run.found.tables[t].height == height) {
            return &run.found.tables[t];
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
    bool cp437 = has_cp437_shapes(run.image.bytes + table.offset, table.height);
    say("%s%s", cp437 ? vbiosfont_text.cp437_shapes : vbiosfont_text.other_shapes, vbiosfont_text.line_end);
}

void say_alternate(const alternate_table& list)
{
    say(vbiosfont_text.alternate, list.height, list.offset);
    if (list.entries == 0) {
        say_text(vbiosfont_text.alternate_empty);
    } else {
        say(vbiosfont_text.alternate_glyphs, list.entries);
    }
    say(list.code_references == 1 ? vbiosfont_text.code_reference : vbiosfont_text.code_references,
        list.code_references);
    say_text(vbiosfont_text.line_end);
}

vbiosfont_status run_find(const char* name)
{
    vbiosfont_status status = read_and_search(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    say(vbiosfont_text.image, name, run.image.image_bytes / rom_block_bytes, run.image.image_bytes);
    if (run.image.pci.present) {
        say(vbiosfont_text.image_pci, run.image.pci.vendor, run.image.pci.device);
    }
    if (run.image.file_bytes > run.image.image_bytes) {
        say(vbiosfont_text.image_more, run.image.file_bytes - run.image.image_bytes);
    }
    say_text(vbiosfont_text.image_end);
    for (int t = 0; t < run.found.table_count; ++t) {
        say_table(run.found.tables[t]);
    }
    for (int a = 0; a < run.found.alternate_count; ++a) {
        say_alternate(run.found.alternates[a]);
    }
    if (run.image.flag.set) {
        say(vbiosfont_text.flag_set, run.image.flag.offset);
        say_text(vbiosfont_text.start_from);
    } else if (run.image.flag.found) {
        say(vbiosfont_text.flag_clear, run.image.flag.offset);
    }
    if (run.image.sum != 0) {
        say(vbiosfont_text.bad_sum, static_cast<unsigned>(run.image.sum));
    }
    if (run.image.pci.present && run.image.pci.image_blocks != run.image.image_bytes / rom_block_bytes) {
        say(vbiosfont_text.pci_length, run.image.image_bytes / rom_block_bytes, run.image.pci.image_blocks);
    }
    if (run.found.table_count == 0) {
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
    if (run.found.table_count == 0) {
        say(vbiosfont_text.no_tables, name);
        return vbiosfont_no_table;
    }
    std::FILE* out = open_output(picture, status);
    if (out == nullptr) {
        return status;
    }
    bool drawn = write_font_picture(out, run.image.bytes, run.found.tables, run.found.table_count);
    status = say_output_status(close_vbios_output(out, drawn), picture);
    if (status != vbiosfont_ok) {
        return status;
    }
    picture_size size = font_picture_size(run.found.tables, run.found.table_count);
    say(vbiosfont_text.drawn, picture, run.found.table_count, size.width, size.height);
    return vbiosfont_ok;
}

// "16" or "8x16".
int parse_height(const char* text)
{
    long height = 0;
    const char* digits = std::strncmp(text, "8x", 2) == 0 ? text + 2 : text;
    return read_number(digits, 10, 1, max_table_height, height) ? static_cast<int>(height) : 0;
}

vbiosfont_status run_get(const char* name, const char* height_text, const char* font_name)
{
    int height = parse_height(height_text);
    if (height == 0) {
        say_usage_error(syntax, vbiosfont_text.bad_height, height_text);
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
    const unsigned char* glyphs = run.image.bytes + table->offset;
    codepage page = run.codepage_given                 ? run.named_page
                    : has_cp437_shapes(glyphs, height) ? codepage::cp437
                                                       : codepage::font;
    bool mapped = page != codepage::font && characters_of_codepage(page, run.characters);
    if (run.codepage_given && page != codepage::font && !mapped) {
        say(vbiosfont_text.no_conversion, codepage_name(page));
        return vbiosfont_no_conversion;
    }
    std::FILE* out = open_output(font_name, status);
    if (out == nullptr) {
        return status;
    }
    bool written = write_psf1(out, glyphs, height, mapped ? run.characters : nullptr);
    status = say_output_status(close_vbios_output(out, written), font_name);
    if (status != vbiosfont_ok) {
        return status;
    }
    if (mapped) {
        say(vbiosfont_text.got_table, font_name, height, table->offset, codepage_name(page));
    } else if (page != codepage::font) {
        // The shapes are code page 437's, but its characters could not be had: no table.
        say(vbiosfont_text.got_no_conversion, font_name, height, table->offset, codepage_name(page));
    } else {
        say(run.codepage_given ? vbiosfont_text.got_own_order : vbiosfont_text.got_plain, font_name, height,
            table->offset);
    }
    return vbiosfont_ok;
}

// Lays out the font's glyphs for the table, code by code: for the code page named, or the PC's
// own for a font that says which characters its glyphs draw, as mkfontrom does.
vbiosfont_status prepare_for_rom(const char* font_name, int f)
{
    run.pages[f] = run.codepage_given                ? run.named_page
                   : has_unicode_table(run.fonts[f]) ? codepage::cp437
                                                     : codepage::font;
    switch (map_font_to_codepage(run.fonts[f], run.pages[f], run.laid_out[f], run.layouts[f])) {
    case codepage_status::ok: return vbiosfont_ok;
    case codepage_status::no_unicode_table:
        say(vbiosfont_text.no_unicode_table, font_name, codepage_name(run.pages[f]));
        return vbiosfont_bad_font;
    case codepage_status::no_conversion: break;
    }
    say(vbiosfont_text.no_conversion, codepage_name(run.pages[f]));
    return vbiosfont_no_conversion;
}

// The end of a table's line: how its glyphs were laid out.
void say_layout(int f)
{
    const codepage_report& layout = run.layouts[f];
    if (run.pages[f] == codepage::font && run.fonts[f].file_glyphs > font_glyph_count) {
        // The glyphs past the table's 256 are left out: say so, the font has more.
        say(run.codepage_given ? vbiosfont_text.own_order_first : vbiosfont_text.own_order_first_no_table,
            run.fonts[f].file_glyphs);
    } else if (run.pages[f] == codepage::font) {
        say_text(run.codepage_given ? vbiosfont_text.own_order : vbiosfont_text.own_order_no_table);
    } else if (layout.missing == 0) {
        say(vbiosfont_text.all_characters, codepage_name(run.pages[f]));
    } else {
        say(vbiosfont_text.missing_characters, codepage_name(run.pages[f]), long{layout.missing},
            long{layout.characters}, codepage_fallback_text(layout.fallback));
    }
}

// The image as flashed, or a refusal with its message: a copy after init never initialises
// again, and no BIOS runs an image whose bytes do not sum to 0.
vbiosfont_status check_as_flashed(const char* name)
{
    if (run.image.flag.set) {
        say(vbiosfont_text.post_init, name, run.image.flag.offset);
        say_text(vbiosfont_text.start_from);
        return vbiosfont_not_as_flashed;
    }
    if (run.image.sum != 0) {
        say(vbiosfont_text.not_summed, name, static_cast<unsigned>(run.image.sum));
        say_text(vbiosfont_text.start_from);
        return vbiosfont_not_as_flashed;
    }
    return vbiosfont_ok;
}

vbiosfont_status read_fonts(const char* name, const char* const* font_names, int font_count)
{
    for (int f = 0; f < font_count; ++f) {
        font_status status = read_font_file(font_names[f], run.fonts[f]);
        if (status != font_status::ok) {
            say(status == font_status::option_rom ? vbiosfont_text.rom_for_font : vbiosfont_text.bad_font,
                font_names[f], font_status_text(status, run.fonts[f]));
            return vbiosfont_bad_font;
        }
        for (int before = 0; before < f; ++before) {
            if (run.fonts[before].height == run.fonts[f].height) {
                say(vbiosfont_text.two_fonts, font_names[before], font_names[f], run.fonts[f].height);
                return vbiosfont_two_fonts;
            }
        }
        if (table_of(run.fonts[f].height) == nullptr) {
            say(vbiosfont_text.no_table_of, name, run.fonts[f].height);
            return vbiosfont_no_table;
        }
        vbiosfont_status prepared = prepare_for_rom(font_names[f], f);
        if (prepared != vbiosfont_ok) {
            return prepared;
        }
    }
    return vbiosfont_ok;
}

vbiosfont_status run_put(const char* name, const char* output, const char* const* font_names, int font_count)
{
    vbiosfont_status status = read_and_search(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    status = check_as_flashed(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    long last_byte = run.image.image_bytes - 1;
    for (int t = 0; t < run.found.table_count; ++t) {
        if (last_byte < run.found.tables[t].offset + table_glyphs * run.found.tables[t].height) {
            say(vbiosfont_text.last_byte_taken, name, last_byte);
            return vbiosfont_no_sum_byte;
        }
    }
    status = read_fonts(name, font_names, font_count);
    if (status != vbiosfont_ok) {
        return status;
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
        int height = run.fonts[f].height;
        for (int t = 0; t < run.found.table_count; ++t) {
            const font_table& table = run.found.tables[t];
            if (table.height == height) {
                std::memcpy(bytes + table.offset, run.laid_out[f],
                            static_cast<std::size_t>(table_glyphs) * static_cast<std::size_t>(height));
                say(vbiosfont_text.replaced, height, table.offset, font_names[f]);
                say_layout(f);
            }
        }
        // The BIOS would draw the old alternates over the new glyphs in 9-dot modes.
        for (int a = 0; a < run.found.alternate_count; ++a) {
            const alternate_table& list = run.found.alternates[a];
            if (list.height == height && list.entries > 0) {
                bytes[list.offset] = 0;
                say(vbiosfont_text.emptied, list.height, list.offset, list.entries);
            }
        }
    }
    put_correction_byte(bytes, run.image.image_bytes);
    auto file_bytes = static_cast<std::size_t>(run.image.file_bytes);
    bool written = std::fwrite(bytes, 1, file_bytes, out) == file_bytes;
    status = say_output_status(close_vbios_output(out, written), output);
    if (status == vbiosfont_ok) {
        say(vbiosfont_text.put_done, output, run.image.file_bytes, last_byte, static_cast<unsigned>(bytes[last_byte]));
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
    vbios_pack_result result =
        pack_vbios(run.image.bytes, run.image.file_bytes, run.fast, run.packed, max_image_file_bytes);
    if (result.status != vbios_pack_status::ok) {
        say(vbiosfont_text.not_packed, name, vbios_pack_status_text(result.status));
        return pack_refused(result.status);
    }
    std::FILE* out = open_output(output, status);
    if (out == nullptr) {
        return status;
    }
    auto bytes = static_cast<std::size_t>(result.output_bytes);
    bool written = std::fwrite(run.packed, 1, bytes, out) == bytes;
    status = say_output_status(close_vbios_output(out, written), output);
    if (status == vbiosfont_ok) {
        say(vbiosfont_text.packed, output, result.original_blocks, result.packed_blocks, result.stream_bytes,
            result.code_bytes, run.fast ? "unpack_fast" : "unpack_small", result.output_bytes);
    }
    return status;
}

}  // namespace

vbiosfont_status run_vbiosfont(int argc, char** argv)
{
    command_line line;
    switch (parse_command_line(argc, argv, syntax, line)) {
    case command_line_status::run: break;
    case command_line_status::answered: return vbiosfont_ok;
    case command_line_status::usage_error: return vbiosfont_usage;
    }
    run.by_hand_count = option_given(line, "--at");
    for (int t = 0; t < run.by_hand_count; ++t) {
        parse_at(option_value(line, "--at", t), run.by_hand[t]);
    }
    run.codepage_given = option_given(line, "--codepage") > 0;
    if (run.codepage_given) {
        parse_codepage_name(option_value(line, "--codepage"), run.named_page);
    }
    run.fast = option_given(line, "--fast") > 0;
    const char* const* name = line.names;
    switch (line.verb) {
    case verb_find: return run_find(name[0]);
    case verb_show: return run_show(name[0], name[1]);
    case verb_get: return run_get(name[0], name[1], name[2]);
    case verb_put: return run_put(name[0], name[1], name + 2, line.name_count - 2);
    default: break;
    }
    return run_pack(name[0], name[1]);
}
