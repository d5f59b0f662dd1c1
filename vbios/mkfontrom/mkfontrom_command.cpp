#include "mkfontrom_command.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "file_stream.h"
#include "font_rom.h"
#include "mkfontrom_messages.h"

namespace {

unsigned char glyphs[max_font_bytes];

// Prints a message-table text and shows it at once.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // A console that cannot be written to has no exit status of its own.
    static_cast<void>(std::fflush(stdout));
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
    // Only as the whole command line: beside other arguments each is a file name.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        say("%s", mkfontrom_text.help);
        return mkfontrom_ok;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        say("%s", mkfontrom_text.version);
        return mkfontrom_ok;
    }
    bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
    if (argc != (show ? 4 : 3)) {
        say("%s", mkfontrom_text.usage);
        return mkfontrom_usage;
    }
    const char* font_name = argv[show ? 2 : 1];
    const char* output_name = argv[show ? 3 : 2];

    font_load font = load_font_file(font_name, glyphs);
    if (font.status == raw_font_status::unreadable) {
        say(mkfontrom_text.cannot_read, font_name);
        return mkfontrom_bad_font;
    }
    if (font.status == raw_font_status::bad_length) {
        say(mkfontrom_text.bad_length, font_name, font.length_bytes);
        return mkfontrom_bad_font;
    }
    if (names_the_font(font_name, output_name)) {
        say(mkfontrom_text.same_file, output_name);
        return mkfontrom_same_file;
    }
    font_rom rom = build_font_rom(glyphs, font.height, show);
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
    say(mkfontrom_text.made, output_name, rom.image_bytes, rom.image_bytes / rom_block_bytes, font.height,
        font.length_bytes, rom.packed_bytes);
    return mkfontrom_ok;
}
