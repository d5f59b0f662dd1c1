#include "mkfontrom_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "file_stream.h"
#include "font_file.h"
#include "font_rom.h"
#include "command_line.h"
#include "mkfontrom_messages.h"
#include "open_file.h"
#include "say.h"

namespace {

font_glyphs loaded;
unsigned char laid_out[font_glyph_count * max_glyph_height];  // the 256 glyphs the ROM holds
codepage_report layout;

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
    .help_column = 17,
};

// The options and the names of a command line.
struct command_line_read {
    bool show;
    bool once;
    bool codepage_given;
    codepage page;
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
    read = {option_given(line, "--show") > 0,
            option_given(line, "--once") > 0,
            option_given(line, "--codepage") > 0,
            codepage::font,
            nullptr,
            nullptr};
    if (read.codepage_given) {
        parse_codepage_name(option_value(line, "--codepage"), read.page);
    }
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

// Says how the glyphs were laid out: what the codes whose character the font lacks show, and
// which codes they are when they are few.
void say_layout(const command_line_read& line, codepage page)
{
    if (page == codepage::font && loaded.file_glyphs > font_glyph_count) {
        // The glyphs past the 256 codes are never shown: say so, the font has more.
        say(line.codepage_given ? mkfontrom_text.own_order_first : mkfontrom_text.own_order_first_no_table,
            loaded.file_glyphs);
        return;
    }
    if (page == codepage::font) {
        say("%s", line.codepage_given ? mkfontrom_text.own_order : mkfontrom_text.own_order_no_table);
        return;
    }
    if (layout.missing == 0) {
        say(mkfontrom_text.all_characters, codepage_name(page), long{layout.characters});
        return;
    }
    constexpr int listed_at_most = 8;
    char list[listed_at_most * 16 + 1] = "";
    if (layout.missing <= listed_at_most) {
        std::size_t used = 0;
        for (int code = 0; code < font_glyph_count; ++code) {
            if (layout.is_missing[code]) {
                int n =
                    std::snprintf(list + used, sizeof list - used, mkfontrom_text.missing_code, used == 0 ? ": " : ", ",
                                  static_cast<unsigned>(code), static_cast<unsigned long>(layout.character[code]));
                used += n > 0 ? static_cast<std::size_t>(n) : 0;
                used = used < sizeof list ? used : sizeof list - 1;
            }
        }
    }
    say(mkfontrom_text.missing_characters, codepage_name(page), long{layout.missing}, long{layout.characters},
        codepage_fallback_text(layout.fallback), list);
}

}  // namespace

codepage default_codepage(const font_glyphs& font)
{
    return has_unicode_table(font) ? codepage::cp437 : codepage::font;
}

mkfontrom_status run_mkfontrom(int argc, char** argv)
{
    command_line_read line;
    switch (read_command_line(argc, argv, line)) {
    case command_line_status::run: break;
    case command_line_status::answered: return mkfontrom_ok;
    case command_line_status::usage_error: return mkfontrom_usage;
    }

    font_status status = read_font_file(line.font_name, loaded);
    if (status != font_status::ok) {
        // Names swapped on the command line: the ROM stands where the font belongs.
        say(status == font_status::option_rom ? mkfontrom_text.rom_for_font : mkfontrom_text.bad_font, line.font_name,
            font_status_text(status, loaded));
        return mkfontrom_bad_font;
    }
    codepage page = line.codepage_given ? line.page : default_codepage(loaded);
    switch (map_font_to_codepage(loaded, page, laid_out, layout)) {
    case codepage_status::ok: break;
    case codepage_status::no_unicode_table:
        say(mkfontrom_text.no_unicode_table, line.font_name, codepage_name(page));
        return mkfontrom_bad_font;
    case codepage_status::no_conversion:
        say(mkfontrom_text.no_conversion, codepage_name(page));
        return mkfontrom_no_conversion;
    }
    // Opening the output for writing would empty the font.
    if (names_same_file(line.output_name, line.font_name)) {
        say(mkfontrom_text.same_file, line.output_name);
        return mkfontrom_same_file;
    }
    long height = loaded.height;
    // A resident block for a font that no mode set lets it load again would be memory lost:
    // the ROM made is the load-once ROM then.
    font_rom rom =
        build_font_rom(laid_out, height, line.once ? font_rom_kind::once : font_rom_kind::resident, line.show);
    if (rom.image_bytes == 0) {
        say("%s", mkfontrom_text.pack_failed);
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
        height * glyph_count, rom.packed_bytes);
    if (rom.kind == font_rom_kind::resident) {
        say(mkfontrom_text.made_resident, resident_kb(height));
    } else {
        say("%s", mkfontrom_text.made_once);
    }
    say_layout(line, page);
    if (!bios_has_height(height)) {
        say(mkfontrom_text.no_bios_font, height);
    }
    return mkfontrom_ok;
}
