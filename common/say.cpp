#include "say.h"

#include <cstdarg>
#include <cstdio>

namespace {

bool console_lost = false;

}  // namespace

void say(const char* format, ...)
{
    if (console_lost) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    const bool printed = std::vprintf(format, args) >= 0;
    va_end(args);
    console_lost = !printed || std::fflush(stdout) != 0;
}

void say_text(const char* text)
{
    say("%s", text);
}
