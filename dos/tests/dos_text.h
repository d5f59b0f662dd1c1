// What the tests expect of a DOS program's console text, from a Linux program's.
#pragma once

#include <string>

// The Linux program's standard output as DOS's text mode writes it: every "\n" as CR LF,
// and the build's notice "Linux." as "DOS.".
inline std::string dos_console(const std::string& linux_out)
{
    std::string text = linux_out;
    std::size_t notice = text.find("Linux.");
    if (notice != std::string::npos) {
        text.replace(notice, 6, "DOS.");
    }
    std::string dos;
    for (char c : text) {
        if (c == '\n') {
            dos += '\r';
        }
        dos += c;
    }
    return dos;
}
