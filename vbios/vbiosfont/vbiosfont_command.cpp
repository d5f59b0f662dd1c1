#include "vbiosfont_command.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "chip_dump.h"
#include "codepage.h"
#include "file_stream.h"
#include "font_file.h"
#include "font_layout.h"
#include "font_picture.h"
#include "font_sheet.h"
#include "font_tables.h"
#include "command_line.h"
#include "psf.h"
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

constexpr int max_by_hand = max_font_tables + max_alternate_tables;

// Everything one run of the program holds, from the command line to the output.
struct vbiosfont_run {
    table_by_hand by_hand[max_by_hand];
    int by_hand_count;
    bool codepage_given;
    codepage named_page;
    bool fast;
    bool raw;  // get: raw glyphs
    bool png;  // get: a font sheet
    layout_request request;
    unsigned char bytes[max_image_file_bytes];  // the image file, read whole
    file_identity image_file;                   // the file it was read from, which no output may be
    bool image_known;
    long file_bytes;
    // A chip's dump: where the image lies in the file, and the copies of it that fill the chip.
    chip_dump dump;
    long image_at;
    int copy_count;
    long copies[max_dump_parts];
    vbios_image image;  // what its bytes hold, from image_at on
    font_search found;
    font_layout layouts[max_font_tables];       // each font read, and its 256 glyphs as they go into its table
    const char* layout_names[max_font_tables];  // the file each came from
    char32_t characters[font_glyph_count];
    // get 9xH: the table as 9-dot text modes load it, its list's alternates over its glyphs.
    unsigned char nine_dot[font_glyph_count * max_glyph_height];
    // pack's output, or unpack's: the first image grows by at most max_rom_bytes.
    unsigned char packed[max_image_file_bytes + max_rom_bytes];
};

vbiosfont_run run;  // one run a process

// "8x16=0x73C0": a height of 1..32 and a hexadecimal offset, 0x optional; "9x16=0x83C0" a list
// of 9-dot glyphs, of 14 or 16 rows.
bool parse_at(const char* text, table_by_hand& table)
{
    const char* equals = std::strchr(text, '=');
    long height = 0;
    long offset = 0;
    bool list = std::strncmp(text, "9x", 2) == 0;
    if ((std::strncmp(text, "8x", 2) != 0 && !list) || equals == nullptr ||
        !read_number(text + 2, static_cast<std::size_t>(equals - text - 2), 10, 1, max_glyph_height, height)) {
        return false;
    }
    const char* hex = equals + 1;
    if (std::strncmp(hex, "0x", 2) == 0 || std::strncmp(hex, "0X", 2) == 0) {
        hex += 2;
    }
    if (!read_number(hex, 16, 0, max_image_file_bytes, offset)) {
        return false;
    }
    if (list && height != 14 && height != 16) {
        return false;
    }
    table = {text, offset, static_cast<int>(height), list};
    return true;
}

bool is_table_by_hand(const char* text)
{
    table_by_hand table{};
    return parse_at(text, table);
}

// The verbs and the options, from which the parser, the usage lines and --help are made.
enum verb_index { verb_find, verb_show, verb_get, verb_put, verb_pack, verb_unpack };
constexpr verb_row verbs[] = {
    {"find", "<image>", 1, 1},
    {"show", "<image> <picture.png>", 2, 2},
    {"get", "<image> <H> <font.psf>", 3, 3},
    {"put", "<image> <out> <font>...", 3, 2 + max_font_tables},
    {"pack", "<image> <out>", 2, 2},
    {"unpack", "<packed> <out>", 2, 2},
};
constexpr unsigned verb_bit(verb_index verb)
{
    return 1U << verb;
}

// A row of the font-layout step, for the verbs given.
constexpr option_row for_verbs(option_row row, unsigned verb_bits)
{
    row.verbs = verb_bits;
    return row;
}

constexpr option_row options[] = {
    {.name = "--at",
     .value_name = "8xH=0xOFF",
     .value_what = "a table",
     .accepts = is_table_by_hand,
     .value_hint = "give a table as 8xH=0xOFF, H from 1 to 32, or a 9-dot list as 9x14=0xOFF or 9x16=0xOFF, for "
                   "example --at 8x16=0x73C0",
     .most = max_by_hand,
     .verbs = verb_bit(verb_find) | verb_bit(verb_show) | verb_bit(verb_get) | verb_bit(verb_put),
     .help = "a table the search does not find or is not sure of, by hand; 9x14=0xOFF or 9x16=0xOFF a list of "
             "9-dot glyphs"},
    {.name = "--codepage",
     .value_name = "CP",
     .value_what = "a code page",
     .accepts = is_codepage_name,
     .choices = codepage_choices,
     .verbs = verb_bit(verb_get) | verb_bit(verb_put),
     .help = "put: lays out the glyphs of a font with a Unicode table for the code page CP: %s; get: the code "
             "page of the Unicode table",
     .help_list = codepage_help_list},
    for_verbs(font_codepage_row, verb_bit(verb_put)),
    for_verbs(size_row, verb_bit(verb_put)),
    for_verbs(fill_from_row, verb_bit(verb_put)),
    for_verbs(missing_row, verb_bit(verb_put)),
    {.name = "--raw",
     .group = 2,
     .verbs = verb_bit(verb_get),
     .help = "get: writes the glyphs raw (256 x H bytes, as .F16 files and emulators take them)"},
    {.name = "--png",
     .group = 2,
     .verbs = verb_bit(verb_get),
     .help = "get: writes the table as a PNG sheet, as show draws it, that put and mkfontrom read back"},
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

// Reads the image file whole through the checked open, and looks at it.
vbiosfont_status load_image(const char* name)
{
    file_open opened = file_open::ok;
    std::FILE* in = open_input(name, opened);
    if (in == nullptr) {
        if (opened == file_open::wrong_kind) {
            say(vbiosfont_text.not_regular, name);
        } else {
            say(vbiosfont_text.cannot_read, name, std::strerror(errno));
        }
        return vbiosfont_cannot_read;
    }
    run.image_known = identity_of(in, run.image_file);
    long length = file_length(in);
    long count = length > max_image_file_bytes ? -1 : read_whole(in, run.bytes, max_image_file_bytes);
    static_cast<void>(std::fclose(in));  // read whole, or refused: nothing more comes of it
    if (length > max_image_file_bytes) {
        say(vbiosfont_text.too_large, name);
        return vbiosfont_cannot_read;
    }
    if (count < 0) {
        say(vbiosfont_text.read_failed, name);
        return vbiosfont_cannot_read;
    }
    run.file_bytes = count;
    run.image_at = 0;
    run.copy_count = 0;
    read_chip_dump(run.bytes, count, run.dump);
    image_status examined = examine_vbios_image(run.bytes, count, run.image);
    int first = first_dump_image(run.dump);
    if (examined == image_status::not_option_rom && run.dump.half != dump_half::none) {
        say(vbiosfont_text.dump_half, name, run.dump.half == dump_half::even ? "even" : "odd",
            run.dump.half == dump_half::even ? "odd" : "even");
        return vbiosfont_not_a_rom;
    }
    // A chip's dump may hold the image further on, behind other bytes.
    if (examined == image_status::not_option_rom && first >= 0 && !run.dump.parts[first].cut_short) {
        run.image_at = run.dump.parts[first].offset;
        examined = examine_vbios_image(run.bytes + run.image_at, count - run.image_at, run.image);
    }
    for (int p = 0; p < run.dump.part_count && first >= 0 && run.dump.parts[first].offset == run.image_at; ++p) {
        if (run.dump.parts[p].kind == dump_part_kind::image && run.dump.parts[p].copy_of == first) {
            run.copies[run.copy_count++] = run.dump.parts[p].offset;
        }
    }
    switch (examined) {
    case image_status::ok: return vbiosfont_ok;
    case image_status::not_option_rom: say(vbiosfont_text.not_option_rom, name); break;
    case image_status::cut_short:
        say(vbiosfont_text.cut_short, name, run.image.image_bytes, run.image.file_bytes);
        break;
    }
    return vbiosfont_not_a_rom;
}

// Says why a table or list given by hand cannot be where it was given.
vbiosfont_status say_refused(const table_by_hand& given, by_hand_status status)
{
    const char* why = nullptr;
    switch (status) {
    case by_hand_status::ok: return vbiosfont_ok;
    case by_hand_status::bad_height: say_usage_error(syntax, vbiosfont_text.bad_at, given.text); return vbiosfont_usage;
    case by_hand_status::outside_image:
        say(vbiosfont_text.at_outside, given.text, run.image.image_bytes);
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
// (the lists looked for again beside the tables given by hand).
vbiosfont_status search_tables()
{
    find_font_tables(run.image.bytes, run.image.image_bytes, run.found);
    for (bool lists : {false, true}) {
        for (int t = 0; t < run.by_hand_count; ++t) {
            if (run.by_hand[t].list == lists) {
                (lists ? forget_lists_of_height : forget_tables_of_height)(run.found, run.by_hand[t].height);
            }
        }
        for (int t = 0; t < run.by_hand_count; ++t) {
            const table_by_hand& given = run.by_hand[t];
            if (given.list != lists) {
                continue;
            }
            by_hand_status status =
                lists ? add_list_by_hand(run.found, run.image.bytes, given.offset, given.height)
                      : add_table_by_hand(run.found, given.offset, given.height, run.image.image_bytes);
            if (status != by_hand_status::ok) {
                return say_refused(given, status);
            }
        }
        if (!lists && run.by_hand_count > 0) {
            find_alternate_lists(run.image.bytes, run.found);
        }
    }
    return vbiosfont_ok;
}

// A packed image's fonts lie inside its stream, where no search or put can reach them.
vbiosfont_status refuse_packed(const char* name)
{
    packed_vbios found_packed = find_packed_vbios(run.image.bytes, run.image.file_bytes);
    if (!found_packed.packed) {
        return vbiosfont_ok;
    }
    say(vbiosfont_text.is_packed, name, found_packed.fast ? "unpack_fast" : "unpack_small", name);
    return vbiosfont_packed;
}

// Where the image lies in a chip's dump, and how often it is there, as a line of its own.
void say_dump(const char* name)
{
    if (run.image_at > 0) {
        say(vbiosfont_text.dump_offset, name, run.image_at);
    }
    if (run.copy_count > 0) {
        say(vbiosfont_text.dump_copies, name, run.copy_count + 1);
    }
}

vbiosfont_status read_and_search(const char* name, bool say_where = true)
{
    vbiosfont_status status = load_image(name);
    if (status == vbiosfont_ok) {
        status = refuse_packed(name);
    }
    if (status == vbiosfont_ok && say_where) {
        say_dump(name);
    }
    return status != vbiosfont_ok ? status : search_tables();
}

// pack and unpack take a file that opens with its image: a chip's dump is taken apart first.
vbiosfont_status refuse_dump(const char* name)
{
    if (run.image_at == 0 && run.copy_count == 0) {
        return vbiosfont_ok;
    }
    say_dump(name);
    say(vbiosfont_text.dump_not_packed, name);
    return vbiosfont_not_a_rom;
}

void say_table(const font_table& table)
{
    say(vbiosfont_text.table, table.height, table.offset, font_glyph_count);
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
    bool cp437 = has_cp437_shapes(run.image.bytes + table.offset, table.height);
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
    vbiosfont_status status = read_and_search(name, false);
    if (status != vbiosfont_ok) {
        return status;
    }
    say(vbiosfont_text.image, name, run.image.image_bytes / rom_block_bytes, run.image.image_bytes);
    if (run.image_at > 0) {
        say(vbiosfont_text.image_at, run.image_at);
    }
    if (run.image.pci.present) {
        say(vbiosfont_text.image_pci, run.image.pci.vendor, run.image.pci.device);
    }
    int first = first_dump_image(run.dump);
    const dump_part* next = first >= 0 && first + 1 < run.dump.part_count ? &run.dump.parts[first + 1] : nullptr;
    // What follows it: a chip's erased bytes (FFh) or zeros to the end of the file, or further bytes.
    if (run.copy_count == 0 && next != nullptr && next->kind == dump_part_kind::padding &&
        (next->fill == erased_byte || next->fill == 0) && next->offset == run.image_at + run.image.image_bytes &&
        next->offset + next->bytes == run.file_bytes) {
        say(vbiosfont_text.image_padding, next->bytes, next->fill);
    } else if (run.image.file_bytes > run.image.image_bytes) {
        say(vbiosfont_text.image_more, run.image.file_bytes - run.image.image_bytes);
    }
    say_text(vbiosfont_text.image_end);
    if (run.copy_count > 0) {
        say(vbiosfont_text.dump_copies, name, run.copy_count + 1);
    }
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
        // A display controller's BIOS has fonts: without a plain table it keeps them packed, as
        // the BIOSes of about 2005 on do.
        constexpr long class_code_base = 0x0F;
        constexpr unsigned display_class = 0x03;
        if (run.image.pci.present && run.image.bytes[run.image.pci.offset + class_code_base] == display_class) {
            say(vbiosfont_text.fonts_packed, name);
        }
        return vbiosfont_no_table;
    }
    return vbiosfont_ok;
}

// Creates the output, once it is known to be neither the image read nor standard output, or
// says why not; nullptr and the status then.
std::FILE* open_output(const char* path, vbiosfont_status& status)
{
    file_create created = file_create::ok;
    std::FILE* out = create_output(path, run.image_known ? &run.image_file : nullptr, created);
    status = vbiosfont_ok;
    if (created == file_create::kept) {
        say(vbiosfont_text.same_as_image, path);
        status = vbiosfont_same_file;
    } else if (out == nullptr) {
        say(vbiosfont_text.cannot_create, path, create_refusal(created, vbiosfont_text.is_standard_output));
        status = vbiosfont_cannot_create;
    }
    return out;
}

// Closes the output; written is false when a write to it failed. Says a failure.
vbiosfont_status finish_output(std::FILE* out, bool written, const char* path)
{
    if (close_output(out, written)) {
        return vbiosfont_ok;
    }
    say(vbiosfont_text.write_failed, path);
    return vbiosfont_write_failed;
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
    bool drawn = write_font_picture(out, run.image.bytes, run.found);
    status = finish_output(out, drawn, picture);
    if (status != vbiosfont_ok) {
        return status;
    }
    picture_size size = font_picture_size(run.found);
    say(vbiosfont_text.drawn, picture, run.found.table_count, size.width, size.height);
    return vbiosfont_ok;
}

// "16" or "8x16"; "9x16" (nine set) the table as 9-dot modes load it, of 14 or 16 lines.
int parse_height(const char* text, bool& nine)
{
    long height = 0;
    nine = std::strncmp(text, "9x", 2) == 0;
    const char* digits = std::strncmp(text, "8x", 2) == 0 || nine ? text + 2 : text;
    if (!read_number(digits, 10, 1, max_glyph_height, height) || (nine && height != 14 && height != 16)) {
        return 0;
    }
    return static_cast<int>(height);
}

// The table's glyphs with the entries of its height's 9-dot list drawn over them, as the BIOS
// loads the table in a 9-dot text mode; the list, or nullptr (and a status) when there is none
// the search is sure of.
const alternate_table* lay_nine_dot(const char* name, const font_table& table, vbiosfont_status& status)
{
    const alternate_table* list = nullptr;
    for (int a = 0; a < run.found.alternate_count; ++a) {
        const alternate_table& each = run.found.alternates[a];
        if (each.height == table.height && (list == nullptr || each.sure)) {
            list = &each;
        }
    }
    if (list == nullptr || !list->sure) {
        status = list == nullptr ? vbiosfont_no_table : vbiosfont_unsure;
        say(vbiosfont_text.no_list_of, name, table.height);
        return nullptr;
    }
    lay_nine_dot_glyphs(run.image.bytes, table, *list, run.nine_dot, nullptr);
    status = vbiosfont_ok;
    return list;
}

// get --raw and --png: the table's glyphs as they are, or drawn as a sheet of that one table.
vbiosfont_status write_table(const char* font_name, const font_table& table, const unsigned char* glyphs)
{
    vbiosfont_status status = vbiosfont_ok;
    std::FILE* out = open_output(font_name, status);
    if (out == nullptr) {
        return status;
    }
    bool written = false;
    if (run.raw) {
        auto bytes = static_cast<std::size_t>(font_glyph_count) * static_cast<std::size_t>(table.height);
        written = std::fwrite(glyphs, 1, bytes, out) == bytes;
    } else {
        sheet_table sheet = {glyphs, table.height, table.offset};
        written = write_font_sheet(out, &sheet, 1);
    }
    status = finish_output(out, written, font_name);
    if (status == vbiosfont_ok) {
        say(run.raw ? vbiosfont_text.got_raw : vbiosfont_text.got_sheet, font_name, table.height, table.offset);
    }
    return status;
}

// get's console font: PSF1 with a Unicode table for the code page its glyphs are in.
vbiosfont_status write_console_font(const char* font_name, const font_table& table, const unsigned char* glyphs)
{
    int height = table.height;
    vbiosfont_status status = vbiosfont_ok;
    // The order the glyphs are in: as told, or code page 437 when they have its shapes.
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
    status = finish_output(out, written, font_name);
    if (status != vbiosfont_ok) {
        return status;
    }
    if (mapped) {
        say(vbiosfont_text.got_table, font_name, height, table.offset, codepage_name(page));
    } else if (page != codepage::font) {
        // The shapes are code page 437's, but its characters could not be had: no table.
        say(vbiosfont_text.got_no_conversion, font_name, height, table.offset, codepage_name(page));
    } else {
        say(run.codepage_given ? vbiosfont_text.got_own_order : vbiosfont_text.got_plain, font_name, height,
            table.offset);
    }
    return vbiosfont_ok;
}

vbiosfont_status run_get(const char* name, const char* height_text, const char* font_name)
{
    bool nine = false;
    int height = parse_height(height_text, nine);
    if (height == 0) {
        say_usage_error(syntax, vbiosfont_text.bad_height, height_text);
        return vbiosfont_usage;
    }
    vbiosfont_status status = read_and_search(name);
    if (status != vbiosfont_ok) {
        return status;
    }
    const font_table* table = table_of_height(run.found, height);
    if (table == nullptr) {
        say(vbiosfont_text.no_table_of, name, height);
        return vbiosfont_no_table;
    }
    const unsigned char* glyphs = run.image.bytes + table->offset;
    const alternate_table* list = nullptr;
    if (nine) {
        list = lay_nine_dot(name, *table, status);
        if (list == nullptr) {
            return status;
        }
        glyphs = run.nine_dot;
    }
    if (run.raw || run.png) {
        status = write_table(font_name, *table, glyphs);
    } else {
        status = write_console_font(font_name, *table, glyphs);
    }
    if (status == vbiosfont_ok && list != nullptr) {
        say(vbiosfont_text.nine_dot_got, font_name, list->entries, list->height, list->offset);
    }
    return status;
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
    // An init that has run may turn its entry into a return, so that it never runs again.
    unsigned entry = run.image.bytes[rom_init_offset];
    if (entry == 0xCB || entry == 0xC3 || entry == 0xCF) {
        say(vbiosfont_text.entry_returns, name, entry);
        say_text(vbiosfont_text.start_from);
        return vbiosfont_not_as_flashed;
    }
    return vbiosfont_ok;
}

// The bytes right after the first image, when they are neither a later image nor a chip's
// padding: the BIOS's code may reach them at their place in the chip (a 48-block image in a
// 32 KB part calls into its last 8 KB), where the packed image would move them. (What follows a
// later image is that image's.)
vbiosfont_status refuse_bytes_after(const char* name)
{
    long image_end = run.image_at + run.image.image_bytes;
    for (int p = 0; p < run.dump.part_count; ++p) {
        const dump_part& part = run.dump.parts[p];
        bool padding = part.kind == dump_part_kind::padding && (part.fill == erased_byte || part.fill == 0);
        if (part.offset + part.bytes > image_end && part.kind != dump_part_kind::image && !padding) {
            say(vbiosfont_text.bytes_after, name, run.file_bytes - image_end, image_end,
                std::max(part.offset, image_end));
            return vbiosfont_cannot_pack;
        }
        if (part.offset >= image_end) {
            break;
        }
    }
    return vbiosfont_ok;
}

// Lays out the font for the table of its height; a refusal's status and line, or ok.
vbiosfont_status lay_out_for_table(const char* image_name, const char* font_name, int size, int& count)
{
    font_layout& layout = run.layouts[count];
    layout_request request = run.request;
    request.size = size;
    layout_status laid = lay_out_font(font_name, request, layout);
    if (laid == layout_status::bad_font) {
        // A file of several heights without --size: read_fonts takes each table's.
        if (size != 0 || layout.read != font_status::choose_size) {
            say_text(layout_refusal_text(laid, layout, font_name, vbiosfont_text.swapped_hint));
        }
        return vbiosfont_bad_font;
    }
    for (int before = 0; before < count; ++before) {
        if (run.layouts[before].font.height == layout.font.height) {
            say(vbiosfont_text.two_fonts, run.layout_names[before], font_name, layout.font.height);
            return vbiosfont_two_fonts;
        }
    }
    if (table_of_height(run.found, layout.font.height) == nullptr) {
        say(vbiosfont_text.no_table_of, image_name, layout.font.height);
        return vbiosfont_no_table;
    }
    if (laid != layout_status::ok) {
        say_text(layout_refusal_text(laid, layout, font_name, vbiosfont_text.swapped_hint));
        return laid == layout_status::no_conversion ? vbiosfont_no_conversion : vbiosfont_bad_font;
    }
    run.layout_names[count++] = font_name;
    return vbiosfont_ok;
}

// A font file that holds several heights (a DOS code page file, a sheet of several tables, an
// OTB of several strikes), given without --size: the tables of the other heights it holds.
void lay_out_other_heights(const char* font_name, int& count)
{
    for (int t = 0; t < run.found.table_count && count < max_font_tables; ++t) {
        int height = run.found.tables[t].height;
        bool taken = false;
        for (int l = 0; l < count; ++l) {
            taken = taken || run.layouts[l].font.height == height;
        }
        layout_request request = run.request;
        request.size = height;
        request.fill_its_height_only = true;
        // A height the file lacks leaves that table as it is.
        if (!taken && lay_out_font(font_name, request, run.layouts[count]) == layout_status::ok) {
            run.layout_names[count++] = font_name;
        }
    }
}

// Reads each font and lays it out for its table, code by code: for the code page named, or as
// mkfontrom does without one.
vbiosfont_status read_fonts(const char* name, const char* const* font_names, int font_count, int& count)
{
    count = 0;
    // One second font for fonts of several heights fills its own height's.
    run.request.fill_its_height_only = font_count > 1;
    for (int f = 0; f < font_count; ++f) {
        if (count == max_font_tables) {
            say(vbiosfont_text.two_fonts, run.layout_names[0], font_names[f], run.layouts[0].font.height);
            return vbiosfont_two_fonts;
        }
        int first = count;
        vbiosfont_status status = lay_out_for_table(name, font_names[f], run.request.size, count);
        const font_layout& layout = run.layouts[first];
        bool several = run.request.size == 0 && (status == vbiosfont_ok ? layout.font.format == font_format::cpi
                                                                        : layout.read == font_status::choose_size);
        if (several) {
            bool refused = status != vbiosfont_ok;
            lay_out_other_heights(font_names[f], count);
            if (refused && count == first) {
                lay_out_font(font_names[f], run.request, run.layouts[first]);
                say_text(layout_refusal_text(layout_status::bad_font, run.layouts[first], font_names[f],
                                             vbiosfont_text.swapped_hint));
                return vbiosfont_bad_font;
            }
        } else if (status != vbiosfont_ok) {
            return status;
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
    for (int t = 0; t < run.found.table_count; ++t) {
        const font_table& table = run.found.tables[t];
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
    for (int a = 0; a < run.found.alternate_count; ++a) {
        const alternate_table& list = run.found.alternates[a];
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
        if (last_byte < run.found.tables[t].offset + font_glyph_count * run.found.tables[t].height) {
            say(vbiosfont_text.last_byte_taken, name, last_byte);
            return vbiosfont_no_sum_byte;
        }
    }
    for (int a = 0; a < run.found.alternate_count; ++a) {
        if (last_byte < run.found.alternates[a].offset + alternate_bytes(run.found.alternates[a])) {
            say(vbiosfont_text.last_byte_taken, name, last_byte);
            return vbiosfont_no_sum_byte;
        }
    }
    int laid_out = 0;
    status = read_fonts(name, font_names, font_count, laid_out);
    if (status != vbiosfont_ok) {
        return status;
    }
    for (int f = 0; f < laid_out; ++f) {
        status = check_sure(name, run.layouts[f].font.height);
        if (status != vbiosfont_ok) {
            return status;
        }
    }
    for (int f = 0; f <= font_count; ++f) {
        const char* input = f < font_count ? font_names[f] : run.request.fill_from;
        if (input != nullptr && names_same_file(output, input)) {
            say(vbiosfont_text.same_as_font, output);
            return vbiosfont_same_file;
        }
    }
    std::FILE* out = open_output(output, status);
    if (out == nullptr) {
        return status;
    }
    unsigned char* bytes = run.bytes + run.image_at;
    for (int f = 0; f < laid_out; ++f) {
        int height = run.layouts[f].font.height;
        for (int t = 0; t < run.found.table_count; ++t) {
            const font_table& table = run.found.tables[t];
            if (table.height == height) {
                std::memcpy(bytes + table.offset, run.layouts[f].glyphs,
                            static_cast<std::size_t>(font_glyph_count) * static_cast<std::size_t>(height));
                say(vbiosfont_text.replaced, height, table.offset, run.layout_names[f], layout_text(run.layouts[f]));
            }
        }
        // The BIOS would draw the old alternates over the new glyphs in 9-dot modes; and a list
        // whose ending 00h was a table's first byte, now another, would run on into the glyphs.
        for (int a = 0; a < run.found.alternate_count; ++a) {
            const alternate_table& list = run.found.alternates[a];
            long list_end = list.offset + alternate_bytes(list) - 1;
            if (list.entries > 0 && bytes[list.offset] != 0 && (list.height == height || bytes[list_end] != 0)) {
                bytes[list.offset] = 0;
                say(vbiosfont_text.emptied, list.height, list.offset, list.entries);
            }
        }
    }
    put_correction_byte(bytes, run.image.image_bytes);
    // Every copy that fills the chip alike, so that a card that maps any of them shows the font.
    for (int c = 0; c < run.copy_count; ++c) {
        std::memcpy(run.bytes + run.copies[c], bytes, static_cast<std::size_t>(run.image.image_bytes));
    }
    auto file_bytes = static_cast<std::size_t>(run.file_bytes);
    bool written = std::fwrite(run.bytes, 1, file_bytes, out) == file_bytes;
    status = finish_output(out, written, output);
    if (status == vbiosfont_ok) {
        say(vbiosfont_text.put_done, output, run.file_bytes, last_byte, static_cast<unsigned>(bytes[last_byte]));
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
    case vbios_pack_status::already_packed: return vbiosfont_packed;
    case vbios_pack_status::not_x86:
    case vbios_pack_status::code_pointers:
    case vbios_pack_status::device_list_open: return vbiosfont_cannot_pack;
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
        status = refuse_dump(name);
    }
    if (status == vbiosfont_ok) {
        status = refuse_packed(name);
    }
    if (status == vbiosfont_ok) {
        status = check_as_flashed(name);
    }
    if (status == vbiosfont_ok) {
        status = refuse_bytes_after(name);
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
    status = finish_output(out, written, output);
    if (status == vbiosfont_ok) {
        say(vbiosfont_text.packed, output, result.original_blocks, result.packed_blocks, result.stream_bytes,
            result.code_bytes, run.fast ? "unpack_fast" : "unpack_small", result.output_bytes);
    }
    return status;
}

// Gives back the image that pack packed, so that fonts can be put into it and it packed again.
vbiosfont_status run_unpack(const char* name, const char* output)
{
    vbiosfont_status status = load_image(name);
    if (status == vbiosfont_ok) {
        status = refuse_dump(name);
    }
    if (status != vbiosfont_ok) {
        return status;
    }
    vbios_unpack_result result = unpack_vbios(run.image.bytes, run.image.file_bytes, run.packed, sizeof run.packed);
    if (result.status != vbios_unpack_status::ok) {
        say(vbiosfont_text.not_unpacked, name, vbios_unpack_status_text(result.status));
        return vbiosfont_not_packed;
    }
    std::FILE* out = open_output(output, status);
    if (out == nullptr) {
        return status;
    }
    auto bytes = static_cast<std::size_t>(result.output_bytes);
    bool written = std::fwrite(run.packed, 1, bytes, out) == bytes;
    status = finish_output(out, written, output);
    if (status == vbiosfont_ok) {
        say(vbiosfont_text.unpacked, output, run.image.image_bytes / rom_block_bytes,
            long{run.packed[rom_block_count_offset]}, result.output_bytes);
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
    run.raw = option_given(line, "--raw") > 0;
    run.png = option_given(line, "--png") > 0;
    run.request = layout_request_of(line);
    const char* const* name = line.names;
    switch (line.verb) {
    case verb_find: return run_find(name[0]);
    case verb_show: return run_show(name[0], name[1]);
    case verb_get: return run_get(name[0], name[1], name[2]);
    case verb_put: return run_put(name[0], name[1], name + 2, line.name_count - 2);
    case verb_pack: return run_pack(name[0], name[1]);
    default: break;
    }
    return run_unpack(name[0], name[1]);
}
