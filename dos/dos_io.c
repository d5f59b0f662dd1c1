#include "dos_io.h"

#include <stdarg.h>

/* Room for the longest line a program prints with every "\n" doubled. */
static char line[320];
static unsigned line_used;

static void put_char(int c)
{
    if (line_used + 2 > sizeof line) {
        dos_write(console_handle, line, line_used);
        line_used = 0;
    }
    if (c == '\n') {
        line[line_used++] = '\r';
    }
    line[line_used++] = (char)c;
}

static void put_text(const char* text)
{
    while (*text != 0) {
        put_char(*text++);
    }
}

/* Digits of value in base (10 or 16, upper case), at least width wide, filled with fill. */
static void put_number(unsigned long value, int negative, unsigned base, int width, int fill)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[(int)(value % base)];
        value /= base;
    } while (value != 0);
    if (negative) {
        if (fill == '0') {
            put_char('-');
        } else {
            digits[n++] = '-';
        }
        --width;
    }
    while (width > n) {
        put_char(fill);
        --width;
    }
    while (n > 0) {
        put_char(digits[--n]);
    }
}

void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    line_used = 0;
    while (*format != 0) {
        int fill = ' ';
        int width = 0;
        if (*format != '%') {
            put_char(*format++);
            continue;
        }
        ++format;
        if (*format == '0') {
            fill = '0';
            ++format;
        }
        while (*format >= '0' && *format <= '9') {
            width = width * 10 + (*format++ - '0');
        }
        if (*format == 'l') {
            long value = va_arg(args, long);
            ++format;
            if (value < 0) {
                put_number(0UL - (unsigned long)value, 1, 10, width, fill);
            } else {
                put_number((unsigned long)value, 0, 10, width, fill);
            }
        } else if (*format == 'X') {
            put_number((unsigned long)va_arg(args, unsigned), 0, 16, width, fill);
        } else if (*format == 's') {
            put_text(va_arg(args, const char*));
        } else {
            put_char(*format);
        }
        ++format;
    }
    va_end(args);
    dos_write(console_handle, line, line_used);
}

long file_length(int handle)
{
    long length = dos_seek(handle, 0L, seek_end);
    if (length < 0 || dos_seek(handle, 0L, seek_start) != 0) {
        return -1L;
    }
    return length;
}

int is_device(int handle)
{
    int info = dos_device_info(handle);
    return info != -1 && (info & device_bit) != 0;
}

void stream_open(struct out_stream* stream, int handle)
{
    stream->handle = handle;
    stream->failed = 0;
    stream->count = 0;
}

int stream_flush(struct out_stream* stream)
{
    if (!stream->failed && stream->count > 0) {
        /* DOS writes fewer bytes when the disk is full, and says nothing else. */
        stream->failed = dos_write(stream->handle, stream->buffer, stream->count) != (int)stream->count;
    }
    stream->count = 0;
    return stream->failed ? -1 : 0;
}

int stream_write(struct out_stream* stream, const void* bytes, unsigned count)
{
    const unsigned char* from = (const unsigned char*)bytes;
    while (count > 0 && !stream->failed) {
        unsigned room = sizeof stream->buffer - stream->count;
        unsigned n = count < room ? count : room;
        unsigned i;
        for (i = 0; i < n; ++i) {
            stream->buffer[stream->count + i] = from[i];
        }
        stream->count += n;
        from += n;
        count -= n;
        if (stream->count == sizeof stream->buffer) {
            stream_flush(stream);
        }
    }
    return stream->failed ? -1 : 0;
}
