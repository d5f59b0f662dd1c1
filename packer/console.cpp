#include "console.h"

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "cp866.h"

namespace {

std::FILE* sink = nullptr;  // standard output unless console_use says otherwise
console_charset charset = console_charset::cp866;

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

namespace {

// One print is gathered here and written out in pieces when it is longer, so no text is cut.
char line[max_format_bytes];
std::size_t line_used = 0;

std::FILE* console_sink()
{
    return sink != nullptr ? sink : stdout;
}

// A console that cannot be written to has no exit status of its own: the run reports what
// happened to the files.
void write_out()
{
    static_cast<void>(std::fwrite(line, 1, line_used, console_sink()));
    line_used = 0;
}

inline void put(char c)
{
    if (line_used == sizeof line) [[unlikely]] {
        write_out();
    }
    line[line_used++] = c;
}

// Appends n bytes, in pieces as the buffer fills.
void put_bytes(const char* bytes, std::size_t n)
{
    if (n <= 3) {  // a point or two spaces between conversions: cheaper than a call
        for (std::size_t i = 0; i < n; ++i) {
            put(bytes[i]);
        }
        return;
    }
    while (n > 0) {
        if (line_used == sizeof line) {
            write_out();
        }
        std::size_t piece = n < sizeof line - line_used ? n : sizeof line - line_used;
        std::memcpy(line + line_used, bytes, piece);
        line_used += piece;
        bytes += piece;
        n -= piece;
    }
}

// Writes what is gathered and shows it at once.
void show()
{
    write_out();
    static_cast<void>(std::fflush(console_sink()));
}

void put_text(const char* text)
{
    put_bytes(text, std::strlen(text));
}

// A %s argument in the console's character set; what CP866 cannot show passes as it is.
void put_argument(const char* text)
{
    if (charset == console_charset::utf8) {
        put_text(text);
        return;
    }
    while (*text != '\0') {
        std::size_t length = 0;
        unsigned char b = cp866_character(text, &length);
        if (b != 0) {
            put(static_cast<char>(b));
        } else {
            for (std::size_t i = 0; i < length; ++i) {
                put(text[i]);
            }
        }
        text += length;
    }
}

// Appends value, right-aligned in at least width columns, padded with pad (before a sign:
// no table zero-pads a negative number).
void put_number(unsigned long value, bool negative, unsigned base, std::size_t width, char pad)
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
    for (std::size_t i = count; i < width; ++i) {
        put(pad);
    }
    while (count > 0) {
        put(digits[--count]);
    }
}

// The conversions the message tables use: %s, %ld with an optional width and 0 flag, %02X
// (of an unsigned int) and %%. Anything else is copied as it stands.
void format_line(const char* format, va_list args)
{
    const char* f = format;
    for (;;) {
        // The text up to the next conversion goes out as one piece.
        const char* text = f;
        while (*f != '\0' && *f != '%') {
            ++f;
        }
        put_bytes(text, static_cast<std::size_t>(f - text));
        if (*f == '\0') {
            return;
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
            put('%');
        } else if (*f == 's') {
            put_argument(va_arg(args, const char*));
        } else if (f[0] == 'l' && f[1] == 'd') {
            long value = va_arg(args, long);
            unsigned long magnitude =
                value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
            put_number(magnitude, value < 0, 10, width, pad);
            ++f;
        } else if (*f == 'X') {
            put_number(va_arg(args, unsigned), false, 16, width, pad);
        } else {
            // Not a conversion of the tables: copied as it stands.
            put_bytes(start, static_cast<std::size_t>(f - start) + (*f != '\0' ? 1 : 0));
            if (*f == '\0') {
                return;
            }
        }
        ++f;
    }
}

}  // namespace

void console_write(const char* text)
{
    put_text(charset == console_charset::cp866 ? to_cp866(text) : text);
    show();
}

void console_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    format_line(charset == console_charset::cp866 ? to_cp866(format) : format, args);
    va_end(args);
    show();
}
