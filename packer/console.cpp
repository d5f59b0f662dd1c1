#include "console.h"

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include "cp866.h"

namespace {

std::FILE* sink = nullptr;  // standard output unless console_use says otherwise
console_charset charset = console_charset::cp866;
bool sink_lost = false;  // a write to the sink failed: nothing more goes to it

constexpr std::size_t max_format_bytes = 512;
char converted[max_format_bytes];
std::size_t converted_length = 0;
std::size_t converted_plain = 0;
const char* converted_from = nullptr;  // the table text now held in converted

struct console_text {
    const char* bytes;
    std::size_t length;
    std::size_t plain;  // bytes before the first conversion
};

// A table text in the console's character set. Texts are constants, so the CP866 form of
// the one seen last, and where its first conversion stands, are not worked out again.
inline console_text to_console(const char* text)
{
    if (charset == console_charset::utf8) {
        return {text, std::strlen(text), std::strcspn(text, "%")};
    }
    if (text != converted_from) {
        converted_length = utf8_to_cp866(text, converted, sizeof converted);
        converted_plain = std::strcspn(converted, "%");
        converted_from = text;
    }
    return {converted, converted_length, converted_plain};
}

}  // namespace

bool locale_names_utf8(const char* lc_all, const char* lc_ctype, const char* lang)
{
    const char* name = "";
    for (const char* variable : {lc_all, lc_ctype, lang}) {
        if (variable != nullptr && *variable != '\0') {
            name = variable;
            break;
        }
    }
    for (; *name != '\0'; ++name) {
        if (strncasecmp(name, "UTF-8", 5) == 0 || strncasecmp(name, "UTF8", 4) == 0) {
            return true;
        }
    }
    return false;
}

void console_setup()
{
    sink = stdout;
    charset = console_charset::cp866;
    sink_lost = false;
    if (isatty(STDOUT_FILENO) == 1) {
        // A locale that is named but not installed (as in containers) leaves only its name to
        // tell the terminal's character set by.
        bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr
                        ? std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0
                        : locale_names_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
        if (utf8) {
            charset = console_charset::utf8;
        }
    }
    // Back to the C locale, whatever the user's: only the character set was wanted.
    static_cast<void>(std::setlocale(LC_ALL, "C"));
}

void console_use(std::FILE* to, console_charset set)
{
    sink = to;
    charset = set;
    sink_lost = false;
}

namespace {

// One print is gathered here and written out in pieces when it is longer, so no text is cut.
char line[max_format_bytes];
std::size_t line_used = 0;

std::FILE* console_sink()
{
    return sink != nullptr ? sink : stdout;
}

// Writes what is gathered. A console that cannot be written to has no exit status of its
// own: after its first failed write (EPIPE from a reader that has gone, or any other error)
// nothing more is sent to it, and the run reports what happened to the files.
void write_out()
{
    std::FILE* to = console_sink();
    int descriptor = fileno(to);
    if (sink_lost) {
        line_used = 0;
        return;
    }
    if (descriptor < 0) {  // a stream of no file
        sink_lost = std::fwrite(line, 1, line_used, to) != line_used || std::fflush(to) != 0;
        line_used = 0;
        return;
    }
    // Every print is shown at once, so the bytes go straight to the file, after anything the
    // stream itself still holds: copying them into its buffer only to flush it costs more.
    sink_lost = std::fflush(to) != 0;
    const char* bytes = line;
    std::size_t left = sink_lost ? 0 : line_used;
    while (left > 0) {
        ssize_t n = write(descriptor, bytes, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            sink_lost = true;
            break;
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    line_used = 0;
}

inline void put(char c)
{
    if (line_used == sizeof line) [[unlikely]] {
        write_out();
    }
    line[line_used++] = c;
}

// Appends n bytes, in pieces when the buffer fills. Out of line, so that put_bytes stays
// small where it is inlined.
[[gnu::noinline]] void put_bytes_in_pieces(const char* bytes, std::size_t n)
{
    while (n > sizeof line - line_used) {
        std::size_t piece = sizeof line - line_used;
        std::memcpy(line + line_used, bytes, piece);
        line_used += piece;
        bytes += piece;
        n -= piece;
        write_out();
    }
    std::memcpy(line + line_used, bytes, n);
    line_used += n;
}

// Appends n bytes: at once when they fit, as they mostly do.
inline void put_bytes(const char* bytes, std::size_t n)
{
    if (n > sizeof line - line_used) [[unlikely]] {
        put_bytes_in_pieces(bytes, n);
        return;
    }
    char* out = line + line_used;
    line_used += n;
    if (n <= 3) {  // a point or two spaces between conversions: cheaper than a call
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = bytes[i];
        }
        return;
    }
    std::memcpy(out, bytes, n);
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
// no table zero-pads a negative number). The base is a constant: a multiply, not a divide.
template <unsigned base>
void put_number(unsigned long value, bool negative, std::size_t width, char pad)
{
    char field[32];  // the number and the padding that fits before it, right-aligned
    char* first = field + sizeof field;
    do {
        *--first = "0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0);
    if (negative) {
        *--first = '-';
    }
    for (auto i = static_cast<std::size_t>(field + sizeof field - first); i < width; ++i) {
        if (first == field) {  // wider than the field: the rest of the padding goes first
            for (; i < width; ++i) {
                put(pad);
            }
            break;
        }
        *--first = pad;
    }
    put_bytes(first, static_cast<std::size_t>(field + sizeof field - first));
}

// The conversions the message tables use: %s, %ld with an optional width and 0 flag, %02X
// (of an unsigned int) and %%. Anything else is copied as it stands.
void format_line(console_text format, va_list args)
{
    put_bytes(format.bytes, format.plain);
    const char* f = format.bytes + format.plain;
    const char* end = format.bytes + format.length;  // its NUL
    while (f != end) {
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
            put_number<10>(magnitude, value < 0, width, pad);
            ++f;
        } else if (*f == 'X') {
            put_number<16>(va_arg(args, unsigned), false, width, pad);
        } else {
            // Not a conversion of the tables: copied as it stands.
            put_bytes(start, static_cast<std::size_t>(f - start) + (*f != '\0' ? 1 : 0));
            if (*f == '\0') {
                return;
            }
        }
        ++f;
        // The text up to the next conversion goes out as one piece.
        const char* text = f;
        while (f != end && *f != '%') {
            ++f;
        }
        put_bytes(text, static_cast<std::size_t>(f - text));
    }
}

}  // namespace

void console_write(const char* text)
{
    console_text bytes = to_console(text);
    put_bytes(bytes.bytes, bytes.length);
    write_out();
}

void console_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    format_line(to_console(format), args);
    va_end(args);
    write_out();
}
