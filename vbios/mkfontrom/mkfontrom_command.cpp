#include "mkfontrom_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "codepage.h"
#include "file_stream.h"
#include "font_file.h"
#include "font_rom.h"
#include "information_option.h"
#include "mkfontrom_messages.h"
#include "open_file.h"
#include "say.h"

namespace {

font_glyphs loaded;
unsigned char laid_out[font_glyph_count * max_glyph_height];  // the 256 glyphs the ROM holds
codepage_report layout;
char32_t wanted[font_glyph_count];  // the characters a bitmap font's glyphs are kept for

// The options and the names of a command line.
struct command_line {
    bool show;
    bool resident;
    bool once;
    bool codepage_given;
    codepage page;
    const char* font_name;
    const char* output_name;
};

// Says what is wrong with the command line, then how to use the program.
mkfontrom_status usage_error(const char* format, const char* first = "", const char* second = "")
{
    say(format, first, second);
    say("%s", mkfontrom_text.usage);
    return mkfontrom_usage;
}

bool is_option(const char* argument)
{
    for (const char* option : {"--show", "--resident", "--once", "--codepage"}) {
        if (std::strcmp(argument, option) == 0) {
            return true;
        }
    }
    return false;
}

// Options first, each at most once; then the two names.
mkfontrom_status parse_command_line(int argc, char** argv, command_line& line)
{
    line = {false, false, false, false, codepage::font, nullptr, nullptr};
    int first_name = 1;
    for (; first_name < argc && is_option(argv[first_name]); ++first_name) {
        const char* argument = argv[first_name];
        if (std::strcmp(argument, "--codepage") == 0) {
            if (line.codepage_given) {
                return usage_error(mkfontrom_text.given_twice, argument);
            }
            if (first_name + 1 == argc) {
                return usage_error(mkfontrom_text.no_codepage, codepage_choices());
            }
            const char* name = argv[++first_name];
            if (!parse_codepage_name(name, line.page)) {
                return usage_error(mkfontrom_text.unknown_codepage, name, codepage_choices());
            }
            line.codepage_given = true;
            continue;
        }
        bool* option = std::strcmp(argument, "--show") == 0       ? &line.show
                       : std::strcmp(argument, "--resident") == 0 ? &line.resident
                                                                  : &line.once;
        if (*option) {
            return usage_error(mkfontrom_text.given_twice, argument);
        }
        *option = true;
    }
    if (line.resident && line.once) {
        return usage_error(mkfontrom_text.both_kinds);
    }
    int names = argc - first_name;
    // An option after the names was meant as one (`--show font.bin --once`), not as the
    // output's name; a file of that name is still given as ./--once. With a name too many or
    // too few, any name that looks like an option was most likely meant as one.
    for (int i = first_name; i < argc; ++i) {
        if (is_option(argv[i])) {
            return usage_error(mkfontrom_text.option_after_names, argv[i]);
        }
        if (names != 2 && argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage_error(mkfontrom_text.not_an_option, argv[i]);
        }
    }
    if (names == 0) {
        return usage_error(mkfontrom_text.no_names);
    }
    if (names == 1) {
        return usage_error(mkfontrom_text.no_output_name, argv[first_name]);
    }
    if (names > 2) {
        return usage_error(mkfontrom_text.one_name_too_many, argv[first_name + 2]);
    }
    line.font_name = argv[first_name];
    line.output_name = argv[first_name + 1];
    return mkfontrom_ok;
}

// Says how the glyphs were laid out: what the codes whose character the font lacks show, and
// which codes they are when they are few.
void say_layout(const command_line& line, codepage page)
{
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
    if (answer_information_option(
            argc, argv, {.help = mkfontrom_text.help, .version = mkfontrom_text.version, .print = say_text})) {
        return mkfontrom_ok;
    }
    command_line line;
    mkfontrom_status parsed = parse_command_line(argc, argv, line);
    if (parsed != mkfontrom_ok) {
        return parsed;
    }

    // A font with a Unicode table is laid out for 437 unless told otherwise.
    font_request request = codepage_request(line.codepage_given ? line.page : codepage::cp437, 0, wanted);
    font_status status = read_font_file(line.font_name, request, loaded);
    if (status != font_status::ok) {
        say(mkfontrom_text.bad_font, line.font_name, font_status_text(status, loaded));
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
