#pragma once

// Prints a message-table text (a printf format) on standard output and shows it at once, so
// that it is on the console before the program touches its files again. A console that cannot
// be written to has no exit status of its own: after its first failed write (EPIPE from a
// reader that has gone, or any other error) nothing more is sent to it, the run goes on, and
// its status tells the rest.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...);

// Prints a table text as it stands (no conversions), as say does.
void say_text(const char* text);
