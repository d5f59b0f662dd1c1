// Console text of the packer programs. The texts are written in the source as UTF-8 and go
// out as code page 866 bytes, or unchanged to a terminal whose character set is UTF-8 so a
// person reads them. Every print is shown at once.
#pragma once

#include <cstddef>
#include <cstdio>

enum class console_charset { cp866, utf8 };

// Picks the character set: UTF-8 only when standard output is a terminal and the locale's
// character set is UTF-8; CP866 for pipes, files and every other terminal. A locale that is
// named but not installed is judged by its name (locale_names_utf8).
void console_setup();
// Whether the locale named by the environment says UTF-8: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty holds "UTF-8" or "utf8", in any case. Arguments may be null.
bool locale_names_utf8(const char* lc_all, const char* lc_ctype, const char* lang);
// Where the texts go and in which character set (tests use this; programs use console_setup).
void console_use(std::FILE* sink, console_charset charset);

// Prints a message-table text as it stands (no conversions).
void console_write(const char* text);
// printf-style print of a message-table text, the whole of it whatever its length. A %s
// argument (a table text or a file name) is sent in the console's character set as well;
// bytes that are not UTF-8, or characters that CP866 lacks, go out as they are.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
