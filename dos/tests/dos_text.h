// What the tests expect of a DOS program's console text, from a Linux program's.
#pragma once

#include <string>
#include <vector>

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

// The Linux program's call for a DOS command tail: the program, then the tail's words as its
// arguments, split at each space.
inline std::vector<std::string> linux_call(const char* program, const std::string& tail)
{
    std::vector<std::string> argv = {program};
    std::size_t at = 0;
    while (at < tail.size()) {
        std::size_t end = tail.find(' ', at);
        end = end == std::string::npos ? tail.size() : end;
        argv.push_back(tail.substr(at, end - at));
        at = end + 1;
    }
    return argv;
}
