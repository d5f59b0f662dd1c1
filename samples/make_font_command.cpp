#include "make_font_command.h"

#include <cstdio>

#include "font_art.h"

namespace {

struct make_font_texts {
    const char* usage;
    const char* write_error;
};

constexpr make_font_texts make_font_text = {
    .usage = "usage: make_font <outfile>\n",
    .write_error = "make_font: cannot write %s\n",
};

}  // namespace

make_font_status run_make_font(int argc, char** argv)
{
    if (argc != 2) {
        static_cast<void>(std::fputs(make_font_text.usage, stdout));
        return make_font_usage;
    }
    static unsigned char font[font_bytes];
    draw_font(font);

    const char* path = argv[1];
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::printf(make_font_text.write_error, path);
        return make_font_write_error;
    }
    bool written = std::fwrite(font, 1, sizeof font, out) == sizeof font;
    written = std::fclose(out) == 0 && written;
    if (!written) {
        // A build must not take a cut-off font for a finished one.
        static_cast<void>(std::remove(path));
        std::printf(make_font_text.write_error, path);
        return make_font_write_error;
    }
    return make_font_ok;
}
