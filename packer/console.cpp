#include "console.h"

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace {

std::FILE* sink = nullptr;  // standard output unless console_use says otherwise
console_charset charset = console_charset::cp866;

constexpr std::size_t max_format_bytes = 512;
char converted[max_format_bytes];

// CP866 code of a Cyrillic code point, or 0 when CP866 has none.
unsigned char cp866_cyrillic(unsigned long code_point)
{
    if (code_point >= 0x410 && code_point <= 0x43F) {  // А..Я, а..п
        return static_cast<unsigned char>(0x80 + (code_point - 0x410));
    }
    if (code_point >= 0x440 && code_point <= 0x44F) {  // р..я
        return static_cast<unsigned char>(0xE0 + (code_point - 0x440));
    }
    if (code_point == 0x401) {  // Ё
        return 0xF0;
    }
    if (code_point == 0x451) {  // ё
        return 0xF1;
    }
    return 0;
}

} // namespace

std::size_t utf8_to_cp866(const char* text, char* out, std::size_t out_size)
{
    std::size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0 && n + 1 < out_size) {
        unsigned long code_point = *s;
        int extra = 0;
        if (*s >= 0xF0) {
            code_point = *s & 0x07U;
            extra = 3;
        } else if (*s >= 0xE0) {
            code_point = *s & 0x0FU;
            extra = 2;
        } else if (*s >= 0xC0) {
            code_point = *s & 0x1FU;
            extra = 1;
        }
        ++s;
        for (; extra > 0 && (*s & 0xC0U) == 0x80; --extra, ++s) {
            code_point = (code_point << 6) | (*s & 0x3FU);
        }
        unsigned char b = code_point < 0x80 ? static_cast<unsigned char>(code_point) : cp866_cyrillic(code_point);
        out[n++] = static_cast<char>(b != 0 ? b : '?');
    }
    if (out_size > 0) {
        out[n] = '\0';
    }
    return n;
}

void console_setup()
{
    sink = stdout;
    charset = console_charset::cp866;
    if (isatty(STDOUT_FILENO) == 1 && std::setlocale(LC_CTYPE, "") != nullptr &&
        std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
        charset = console_charset::utf8;
    }
    // Back to the C locale: number formatting must not follow the user's locale.
    std::setlocale(LC_ALL, "C");
}

void console_use(std::FILE* to, console_charset set)
{
    sink = to;
    charset = set;
}

void console_write(const char* text)
{
    std::FILE* to = sink != nullptr ? sink : stdout;
    if (charset == console_charset::cp866) {
        utf8_to_cp866(text, converted, sizeof converted);
        text = converted;
    }
    std::fputs(text, to);
    std::fflush(to);
}

void console_print(const char* format, ...)
{
    std::FILE* to = sink != nullptr ? sink : stdout;
    const char* text = format;
    if (charset == console_charset::cp866) {
        utf8_to_cp866(format, converted, sizeof converted);
        text = converted;
    }
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vfprintf(to, text, args);
#pragma GCC diagnostic pop
    va_end(args);
    std::fflush(to);
}
