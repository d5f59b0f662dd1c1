#include "mkfontrom_command.h"

#include <cstdio>
#include <cstring>

#include "file_stream.h"
#include "font_file.h"
#include "font_rom.h"
#include "information_option.h"
#include "mkfontrom_messages.h"
#include "open_file.h"
#include "say.h"

namespace {

font_glyphs loaded;

struct rom_options {
    bool show = false;
    bool resident = false;
    bool once = false;
};

// The flag of the option the argument names, or nullptr when it names none.
bool* option_named(rom_options& options, const char* argument)
{
    return std::strcmp(argument, "--show") == 0       ? &options.show
           : std::strcmp(argument, "--resident") == 0 ? &options.resident
           : std::strcmp(argument, "--once") == 0     ? &options.once
                                                      : nullptr;
}

// True when the output names the font file: opening it for writing would empty the font.
bool names_the_font(const char* font_name, const char* output_name)
{
    std::FILE* font = open_input(font_name);
    if (font == nullptr) {
        return false;
    }
    bool same = is_same_file(font, output_name);
    static_cast<void>(std::fclose(font));  // only looked at
    return same;
}

}  // namespace

mkfontrom_status run_mkfontrom(int argc, char** argv)
{
    if (answer_information_option(
            argc, argv, {.help = mkfontrom_text.help, .version = mkfontrom_text.version, .print = say_text})) {
        return mkfontrom_ok;
    }
    // Options first, each at most once; then the two names.
    rom_options options;
    int first_name = 1;
    for (; first_name < argc; ++first_name) {
        bool* option = option_named(options, argv[first_name]);
        if (option == nullptr) {
            break;
        }
        if (*option) {
            say("%s", mkfontrom_text.usage);
            return mkfontrom_usage;
        }
        *option = true;
    }
    // An option after the names was meant as one (`--show font.bin --once`), not as the
    // output's name; a file of that name is still given as ./--once.
    if (argc - first_name != 2 || (options.resident && options.once) ||
        option_named(options, argv[first_name + 1]) != nullptr) {
        say("%s", mkfontrom_text.usage);
        return mkfontrom_usage;
    }
    font_rom_kind kind = options.once ? font_rom_kind::once : font_rom_kind::resident;  // resident unless told
    const char* font_name = argv[first_name];
    const char* output_name = argv[first_name + 1];

    font_status status = read_font_file(font_name, loaded);
    if (status != font_status::ok) {
        say(mkfontrom_text.bad_font, font_name, font_status_text(status));
        return mkfontrom_bad_font;
    }
    if (names_the_font(font_name, output_name)) {
        say(mkfontrom_text.same_file, output_name);
        return mkfontrom_same_file;
    }
    font_rom rom = build_font_rom(loaded.bytes, loaded.height, kind, options.show);
    if (rom.image_bytes == 0) {
        say("%s", mkfontrom_text.pack_failed);
        return mkfontrom_write_failed;
    }
    // Not standard output, where the report would go in among the ROM's bytes.
    std::FILE* output = create_output(output_name);
    if (output == nullptr) {
        say(mkfontrom_text.cannot_create, output_name);
        return mkfontrom_cannot_create;
    }
    if (write_font_rom(output, rom.image_bytes) != 0) {
        say(mkfontrom_text.write_failed, output_name);
        return mkfontrom_write_failed;
    }
    say(mkfontrom_text.made, output_name, rom.image_bytes, rom.image_bytes / rom_block_bytes, long{loaded.height},
        loaded.height * glyph_count, rom.packed_bytes);
    if (kind == font_rom_kind::resident) {
        say(mkfontrom_text.made_resident, resident_kb(loaded.height));
    } else {
        say("%s", mkfontrom_text.made_once);
    }
    return mkfontrom_ok;
}
