#include "mkfontrom_command.h"

#include <cstdio>
#include <cstring>

#include "file_stream.h"
#include "font_file.h"
#include "font_rom.h"
#include "information_option.h"
#include "mkfontrom_messages.h"
#include "say.h"

namespace {

font_glyphs loaded;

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
    bool show = false;
    bool resident = false;
    bool once = false;
    int first_name = 1;
    for (; first_name < argc; ++first_name) {
        bool* option = std::strcmp(argv[first_name], "--show") == 0       ? &show
                       : std::strcmp(argv[first_name], "--resident") == 0 ? &resident
                       : std::strcmp(argv[first_name], "--once") == 0     ? &once
                                                                          : nullptr;
        if (option == nullptr) {
            break;
        }
        if (*option) {
            say("%s", mkfontrom_text.usage);
            return mkfontrom_usage;
        }
        *option = true;
    }
    if (argc - first_name != 2 || (resident && once)) {
        say("%s", mkfontrom_text.usage);
        return mkfontrom_usage;
    }
    font_rom_kind kind = once ? font_rom_kind::once : font_rom_kind::resident;  // resident unless told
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
    font_rom rom = build_font_rom(loaded.bytes, loaded.height, kind, show);
    if (rom.image_bytes == 0) {
        say("%s", mkfontrom_text.pack_failed);
        return mkfontrom_write_failed;
    }
    std::FILE* output = std::fopen(output_name, "wb+");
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
