#include "say.h"

#include <cstdarg>
#include <cstdio>

void say(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    static_cast<void>(std::vprintf(format, args));
    va_end(args);
    static_cast<void>(std::fflush(stdout));
}

void say_text(const char* text)
{
    say("%s", text);
}
