// Console text of the packer programs. The texts are written in the source as UTF-8 and go
// out as code page 866 bytes, or unchanged to a terminal whose character set is UTF-8 so a
// person reads them. Every print is shown at once.
#pragma once

#include <cstddef>
#include <cstdio>

enum class console_charset { cp866, utf8 };

// Picks the character set: UTF-8 only when standard output is a terminal and the locale's
// character set is UTF-8; CP866 for pipes, files and every other terminal.
void console_setup();
// Where the texts go and in which character set (tests use this; programs use console_setup).
void console_use(std::FILE* sink, console_charset charset);
// From now on nothing is printed: for a program that packs as one step of its own work and
// does not show the packer's lines.
void console_quiet();

// Prints a message-table text as it stands (no conversions).
void console_write(const char* text);
// printf-style print of a message-table text. Only the format is converted: arguments such
// as file names pass through as the bytes the user gave.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A message-table text made ready to stand for a %s of console_print, in the console's
// character set. Holds one such text at a time.
const char* console_argument(const char* text);

// Converts UTF-8 text to CP866 into out (NUL-terminated, cut to fit). A character that
// CP866 lacks becomes '?'. Returns the number of bytes written, without the NUL.
std::size_t utf8_to_cp866(const char* text, char* out, std::size_t out_size);
