#include "mkfontrom_command.h"

#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "file_stream.h"
#include "font_file.h"
#include "font_layout.h"
#include "font_rom.h"
#include "command_line.h"
#include "mkfontrom_messages.h"
#include "open_file.h"
#include "say.h"

namespace {

font_layout layout;                                  // the font read, and the 256 glyphs the ROM holds
unsigned char all_laid_out[all_heights_font_bytes];  // an all-heights ROM's three fonts

constexpr int max_fonts = 3;  // one font, or one of each height of the BIOS's fonts

// VVVV:DDDD, the vendor and device ID in hex, into the card.
bool read_pci_ids(const char* text, pci_card& card)
{
    long vendor = 0;
    long device = 0;
    if (std::strlen(text) != 9 || text[4] != ':' || !read_number(text, 4, 16, 0, 0xFFFF, vendor) ||
        !read_number(text + 5, 16, 0, 0xFFFF, device)) {
        return false;
    }
    card.vendor = static_cast<unsigned>(vendor);
    card.device = static_cast<unsigned>(device);
    return true;
}

bool is_pci_ids(const char* text)
{
    pci_card card{};
    return read_pci_ids(text, card);
}

// Six hex digits, as a PCI class code is written.
bool read_class_code(const char* text, unsigned long& class_code)
{
    long value = 0;
    if (std::strlen(text) != 6 || !read_number(text, 16, 0, 0xFFFFFF, value)) {
        return false;
    }
    class_code = static_cast<unsigned long>(value);
    return true;
}

bool is_class_code(const char* text)
{
    unsigned long class_code = 0;
    return read_class_code(text, class_code);
}

// The options, from which the parser, the usage lines and --help are made.
constexpr option_row options[] = {
    {.name = "--resident",
     .group = 1,
     .help = "the default: the ROM keeps the font in the top KB of base memory and loads it again after every "
             "mode set (INT 10h); a font 8 pixels wide and 8, 14 or 16 high"},
    {.name = "--once", .group = 1, .help = "the ROM loads the font once and keeps no memory"},
    {.name = "--show", .help = "the ROM also shows every character and waits for a key"},
    {.name = "--codepage",
     .value_name = "CP",
     .value_what = "a code page",
     .accepts = is_codepage_name,
     .choices = codepage_choices,
     .help = "lays out the glyphs of a font with a Unicode table for the code page CP: %s",
     .help_list = codepage_help_list},
    font_codepage_row,
    size_row,
    fill_from_row,
    missing_row,
    {.name = "--all-heights",
     .help = "of a font that holds bitmaps 8, 14 and 16 high (a code page file, a BDF or TrueType font of "
             "several sizes): the ROM of all three heights from it, as from three fonts"},
    {.name = "--pci",
     .value_name = "VVVV:DDDD",
     .value_what = "the card's vendor and device ID",
     .accepts = is_pci_ids,
     .value_hint = "the card's vendor and device ID are four hex digits each, as 8086:100E",
     .help = "gives the ROM a PCI data structure for the card of that vendor and device ID (hex), so that "
             "the BIOS runs it from the card's expansion ROM socket, such as a network card's boot ROM"},
    {.name = "--class",
     .value_name = "CCCCCC",
     .value_what = "the card's class code",
     .accepts = is_class_code,
     .value_hint = "a PCI class code is six hex digits, as 020000",
     .help = "with --pci, the card's class code (hex); 020000, a network card, unless given"},
    help_row,
    version_row,
};

constexpr command_syntax syntax = {
    .program = "mkfontrom",
    .options = options,
    .option_count = static_cast<int>(sizeof options / sizeof options[0]),
    .verbs = nullptr,
    .verb_count = 0,
    .names = "<font> [<font> <font>] <outfile>",
    .usage_about = mkfontrom_text.usage_about,
    .help_about = mkfontrom_text.help_about,
    .version = mkfontrom_text.version,
    .help_column = 21,
    .usage_width = 80,
};

// The options and the names of a command line.
struct command_line_read {
    bool show;
    bool once;
    layout_request request;
    const pci_card* card;  // the card that --pci names, or none
    const char* font_names[max_fonts];
    int sizes[max_fonts];  // the size each is read in (request.size, or 8, 14, 16 with --all-heights)
    bool all_of_one;       // --all-heights: the three sizes of one font
    int font_count;        // 1, or 3 for an all-heights ROM
    const char* output_name;
};

// The options through the parser; then the two names.
command_line_status read_command_line(int argc, char** argv, command_line_read& read)
{
    command_line line;
    command_line_status status = parse_command_line(argc, argv, syntax, line);
    if (status != command_line_status::run) {
        return status;
    }
    static pci_card card;
    read = {option_given(line, "--show") > 0,
            option_given(line, "--once") > 0,
            layout_request_of(line),
            nullptr,
            {},
            {},
            false,
            0,
            nullptr};
    if (option_given(line, "--class") > 0 && option_given(line, "--pci") == 0) {
        say_usage_error(syntax, "%s", mkfontrom_text.class_without_pci);
        return command_line_status::usage_error;
    }
    if (option_given(line, "--pci") > 0) {
        card = {0, 0, pci_network_class_code};
        read_pci_ids(option_value(line, "--pci"), card);
        if (option_given(line, "--class") > 0) {
            read_class_code(option_value(line, "--class"), card.class_code);
        }
        read.card = &card;
    }
    if (line.name_count == 0) {
        say_usage_error(syntax, "%s", mkfontrom_text.no_names);
        return command_line_status::usage_error;
    }
    if (line.name_count == 1) {
        say_usage_error(syntax, mkfontrom_text.no_output_name, line.names[0]);
        return command_line_status::usage_error;
    }
    // One font, or three of the heights 8, 14 and 16; then the output.
    if (line.name_count != 2 && line.name_count != max_fonts + 1) {
        say_usage_error(syntax, mkfontrom_text.one_name_too_many,
                        line.names[line.name_count < max_fonts + 1 ? 2 : max_fonts + 1]);
        return command_line_status::usage_error;
    }
    bool all_of_one = option_given(line, "--all-heights") > 0;
    read.all_of_one = all_of_one;
    read.font_count = all_of_one ? max_fonts : line.name_count - 1;
    const char* refusal = all_of_one && line.name_count > 2     ? mkfontrom_text.all_heights_of_one
                          : all_of_one && read.request.size > 0 ? mkfontrom_text.size_of_all
                          : read.font_count > 1 && read.once    ? mkfontrom_text.once_of_three
                                                                : nullptr;
    if (refusal != nullptr) {
        say_usage_error(syntax, "%s", refusal);
        return command_line_status::usage_error;
    }
    for (int i = 0; i < read.font_count; ++i) {
        read.font_names[i] = line.names[all_of_one ? 0 : i];
        read.sizes[i] = all_of_one ? bios_font_heights[i] : read.request.size;
    }
    read.output_name = line.names[line.name_count - 1];
    return command_line_status::run;
}

// Copies the laid-out glyphs of font i, heights[i] high, into the all-heights ROM's fonts at
// the place of its table; false when no table has that height or an earlier font took it.
bool put_table(const long* heights, int i, unsigned char* fonts)
{
    for (int j = 0; j < i; ++j) {
        if (heights[j] == heights[i]) {
            return false;
        }
    }
    long at = 0;
    for (long table : all_heights) {
        if (table == heights[i]) {
            std::memcpy(fonts + at, layout.glyphs, static_cast<std::size_t>(table * font_glyph_count));
            return true;
        }
        at += table * font_glyph_count;
    }
    return false;
}

}  // namespace

mkfontrom_status run_mkfontrom(int argc, char** argv)
{
    command_line_read line;
    switch (read_command_line(argc, argv, line)) {
    case command_line_status::run: break;
    case command_line_status::answered: return mkfontrom_ok;
    case command_line_status::usage_error: return mkfontrom_usage;
    }

    // Each font read and laid out; an all-heights ROM's into its table of the font's height,
    // with what its layout was.
    long heights[max_fonts] = {};
    static char layouts[max_fonts][1024];
    for (int i = 0; i < line.font_count; ++i) {
        const char* name = line.font_names[i];
        layout_request request = line.request;
        request.size = line.sizes[i];
        layout_status laid = lay_out_font(name, request, layout);
        if (laid != layout_status::ok) {
            say_text(layout_refusal_text(laid, layout, name, mkfontrom_text.swapped_hint));
            return laid == layout_status::no_conversion ? mkfontrom_no_conversion : mkfontrom_bad_font;
        }
        heights[i] = layout.font.height;
        if (line.all_of_one && heights[i] != line.sizes[i]) {
            say(mkfontrom_text.height_not_held, name, line.sizes[i], heights[i]);
            return mkfontrom_bad_font;
        }
        static_cast<void>(std::snprintf(layouts[i], sizeof layouts[i], "%s", layout_text(layout)));
        if (line.font_count > 1 && !put_table(heights, i, all_laid_out)) {
            say(mkfontrom_text.not_three_heights, name, heights[i]);
            return mkfontrom_bad_font;
        }
    }
    // Opening the output for writing would empty a font.
    const char* fill = line.request.fill_from;
    bool same = fill != nullptr && names_same_file(line.output_name, fill);
    for (int i = 0; i < line.font_count; ++i) {
        same = same || names_same_file(line.output_name, line.font_names[i]);
    }
    if (same) {
        say(mkfontrom_text.same_file, line.output_name);
        return mkfontrom_same_file;
    }
    long height = heights[0];
    // A resident block for a font that no mode set lets it load again would be memory lost:
    // the ROM made is the load-once ROM then.
    font_rom rom = line.font_count > 1 ? build_all_heights_rom(all_laid_out, line.show, line.card)
                                       : build_font_rom(layout.glyphs, height,
                                                        line.once ? font_rom_kind::once : font_rom_kind::resident,
                                                        line.show, line.card);
    if (rom.image_bytes == 0) {
        say_text(mkfontrom_text.pack_failed);
        return mkfontrom_write_failed;
    }
    // Not standard output, where the report would go in among the ROM's bytes.
    file_create created = file_create::ok;
    std::FILE* output = create_output(line.output_name, nullptr, created);
    if (output == nullptr) {
        say(mkfontrom_text.cannot_create, line.output_name, create_refusal(created, mkfontrom_text.is_standard_output));
        return mkfontrom_cannot_create;
    }
    if (write_font_rom(output, rom.image_bytes) != 0) {
        say(mkfontrom_text.write_failed, line.output_name);
        return mkfontrom_write_failed;
    }
    if (rom.kind == font_rom_kind::all_heights) {
        say(mkfontrom_text.made_all_heights, line.output_name, rom.image_bytes, rom.image_bytes / rom_block_bytes,
            all_heights_font_bytes, rom.packed_bytes);
        say(mkfontrom_text.made_resident, all_heights_kb());
        for (int i = 0; i < line.font_count; ++i) {
            say(mkfontrom_text.font_layout, line.font_names[i], heights[i], layouts[i]);
        }
        return mkfontrom_ok;
    }
    say(mkfontrom_text.made, line.output_name, rom.image_bytes, rom.image_bytes / rom_block_bytes, height,
        height * font_glyph_count, rom.packed_bytes);
    if (rom.kind == font_rom_kind::resident) {
        say(mkfontrom_text.made_resident, resident_kb(height));
    } else {
        say_text(mkfontrom_text.made_once);
    }
    say(mkfontrom_text.layout, layouts[0]);
    if (!is_bios_font_height(height)) {
        say(mkfontrom_text.no_bios_font, height);
    }
    return mkfontrom_ok;
}
