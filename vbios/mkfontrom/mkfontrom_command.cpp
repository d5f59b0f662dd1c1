#include "mkfontrom_command.h"

#include <cerrno>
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

font_layout layout;  // the font read, and the 256 glyphs the ROM holds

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
    help_row,
    version_row,
};

constexpr command_syntax syntax = {
    .program = "mkfontrom",
    .options = options,
    .option_count = static_cast<int>(sizeof options / sizeof options[0]),
    .verbs = nullptr,
    .verb_count = 0,
    .names = "<font> <outfile>",
    .usage_about = mkfontrom_text.usage_about,
    .help_about = mkfontrom_text.help_about,
    .version = mkfontrom_text.version,
    .help_column = 21,
};

// The options and the names of a command line.
struct command_line_read {
    bool show;
    bool once;
    layout_request request;
    const char* font_name;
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
    read = {option_given(line, "--show") > 0, option_given(line, "--once") > 0, layout_request_of(line), nullptr,
            nullptr};
    if (line.name_count == 0) {
        say_usage_error(syntax, "%s", mkfontrom_text.no_names);
        return command_line_status::usage_error;
    }
    if (line.name_count == 1) {
        say_usage_error(syntax, mkfontrom_text.no_output_name, line.names[0]);
        return command_line_status::usage_error;
    }
    if (line.name_count > 2) {
        say_usage_error(syntax, mkfontrom_text.one_name_too_many, line.names[2]);
        return command_line_status::usage_error;
    }
    read.font_name = line.names[0];
    read.output_name = line.names[1];
    return command_line_status::run;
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

    layout_status laid = lay_out_font(line.font_name, line.request, layout);
    if (laid != layout_status::ok) {
        say_text(layout_refusal_text(laid, layout, line.font_name, mkfontrom_text.swapped_hint));
        return laid == layout_status::no_conversion ? mkfontrom_no_conversion : mkfontrom_bad_font;
    }
    // Opening the output for writing would empty the font.
    const char* fill = line.request.fill_from;
    if (names_same_file(line.output_name, line.font_name) ||
        (fill != nullptr && names_same_file(line.output_name, fill))) {
        say(mkfontrom_text.same_file, line.output_name);
        return mkfontrom_same_file;
    }
    long height = layout.font.height;
    // A resident block for a font that no mode set lets it load again would be memory lost:
    // the ROM made is the load-once ROM then.
    font_rom rom =
        build_font_rom(layout.glyphs, height, line.once ? font_rom_kind::once : font_rom_kind::resident, line.show);
    if (rom.image_bytes == 0) {
        say_text(mkfontrom_text.pack_failed);
        return mkfontrom_write_failed;
    }
    // Not standard output, where the report would go in among the ROM's bytes.
    file_create created = file_create::ok;
    std::FILE* output = create_output(line.output_name, nullptr, created);
    if (output == nullptr) {
        const char* reason =
            created == file_create::standard_output ? mkfontrom_text.is_standard_output : std::strerror(errno);
        say(mkfontrom_text.cannot_create, line.output_name, reason);
        return mkfontrom_cannot_create;
    }
    if (write_font_rom(output, rom.image_bytes) != 0) {
        say(mkfontrom_text.write_failed, line.output_name);
        return mkfontrom_write_failed;
    }
    say(mkfontrom_text.made, line.output_name, rom.image_bytes, rom.image_bytes / rom_block_bytes, height,
        height * font_glyph_count, rom.packed_bytes);
    if (rom.kind == font_rom_kind::resident) {
        say(mkfontrom_text.made_resident, resident_kb(height));
    } else {
        say_text(mkfontrom_text.made_once);
    }
    say(mkfontrom_text.layout, layout_text(layout));
    if (!is_bios_font_height(height)) {
        say(mkfontrom_text.no_bios_font, height);
    }
    return mkfontrom_ok;
}
