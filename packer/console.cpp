#include "console.h"

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace {

std::FILE* sink = nullptr;  // standard output unless console_use says otherwise
console_charset charset = console_charset::cp866;
bool quiet = false;  // console_quiet was called: nothing goes out

constexpr std::size_t max_format_bytes = 512;
char converted[max_format_bytes];
const char* converted_from = nullptr;  // the table text now held in converted

// The CP866 form of a table text; texts are constants, so one seen last is not converted again.
const char* to_cp866(const char* text)
{
    if (text != converted_from) {
        utf8_to_cp866(text, converted, sizeof converted);
        converted_from = text;
    }
    return converted;
}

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

}  // namespace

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

namespace {

// Writes the bytes and shows them at once. A console that cannot be written to has no exit
// status of its own: the run reports what happened to the files.
void show(std::FILE* to, const char* bytes, std::size_t n)
{
    if (quiet) {
        return;
    }
    static_cast<void>(std::fwrite(bytes, 1, n, to));
    static_cast<void>(std::fflush(to));
}

}  // namespace

void console_setup()
{
    sink = stdout;
    charset = console_charset::cp866;
    if (isatty(STDOUT_FILENO) == 1 && std::setlocale(LC_CTYPE, "") != nullptr &&
        std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
        charset = console_charset::utf8;
    }
    // Back to the C locale, whatever the user's: only the character set was wanted.
    static_cast<void>(std::setlocale(LC_ALL, "C"));
}

void console_use(std::FILE* to, console_charset set)
{
    sink = to;
    charset = set;
}

void console_quiet()
{
    quiet = true;
}

void console_write(const char* text)
{
    std::FILE* to = sink != nullptr ? sink : stdout;
    if (charset == console_charset::cp866) {
        text = to_cp866(text);
    }
    show(to, text, std::strlen(text));
}

namespace {

char line[max_format_bytes + 256];
char argument[max_format_bytes];  // the table text given to console_argument last

// Appends value in decimal, right-aligned in at least width columns, padded with pad.
std::size_t put_number(char* out, std::size_t n, std::size_t cap, unsigned long value, bool negative, unsigned base,
                       std::size_t width, char pad)
{
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0);
    if (negative) {
        digits[count++] = '-';
    }
    for (std::size_t i = count; i < width && n < cap; ++i) {
        out[n++] = pad;
    }
    while (count > 0 && n < cap) {
        out[n++] = digits[--count];
    }
    return n;
}

// The conversions the message tables use: %s, %ld with an optional width and 0 flag, %02X
// (of an unsigned int) and %%. Anything else is copied as it stands.
std::size_t format_line(char* out, std::size_t cap, const char* format, va_list args)
{
    std::size_t n = 0;
    for (const char* f = format; *f != '\0' && n < cap; ++f) {
        if (*f != '%') {
            out[n++] = *f;
            continue;
        }
        const char* start = f++;
        char pad = ' ';
        if (*f == '0') {
            pad = '0';
            ++f;
        }
        std::size_t width = 0;
        while (*f >= '0' && *f <= '9') {
            width = width * 10 + static_cast<std::size_t>(*f++ - '0');
        }
        if (*f == '%') {
            out[n++] = '%';
        } else if (*f == 's') {
            for (const char* text = va_arg(args, const char*); *text != '\0' && n < cap; ++text) {
                out[n++] = *text;
            }
        } else if (f[0] == 'l' && f[1] == 'd') {
            long value = va_arg(args, long);
            unsigned long magnitude =
                value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
            n = put_number(out, n, cap, magnitude, value < 0, 10, width, pad);
            ++f;
        } else if (*f == 'X') {
            n = put_number(out, n, cap, va_arg(args, unsigned), false, 16, width, pad);
        } else {
            for (const char* c = start; c <= f && *c != '\0' && n < cap; ++c) {
                out[n++] = *c;
            }
            if (*f == '\0') {
                break;
            }
        }
    }
    return n;
}

}  // namespace

const char* console_argument(const char* text)
{
    if (charset == console_charset::utf8) {
        return text;
    }
    utf8_to_cp866(text, argument, sizeof argument);
    return argument;
}

void console_print(const char* format, ...)
{
    std::FILE* to = sink != nullptr ? sink : stdout;
    const char* text = format;
    if (charset == console_charset::cp866) {
        text = to_cp866(format);
    }
    va_list args;
    va_start(args, format);
    std::size_t n = format_line(line, sizeof line, text, args);
    va_end(args);
    show(to, line, n);
}
