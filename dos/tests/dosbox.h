// Runs a batch of DOS commands in DOSBox, headless (no window, no sound), in a folder of the
// test's own mounted as drive C:, with a configuration of its own (nothing of the user's
// home is read or written) and a time limit. A command's exit status is had through
// `status_line`, since DOSBox's shell does not expand %ERRORLEVEL%.
#pragma once

#include <string>
#include <vector>

struct dosbox_request {
    std::string folder;                 // mounted as C:, the current folder of the commands
    std::vector<std::string> commands;  // the lines of C:\RUN.BAT, in order
    std::string machine = "svga_s3";    // DOSBox's machine: its video BIOS is at C000h; cga has none
    int time_limit_seconds = 120;
};

// The batch line that writes the exit status of the command just before it, 0..255 in
// decimal, into the file status_file; from a folder below C:\, up is "..\\".
std::string status_line(const std::string& status_file, const std::string& up = "");

// The status written by status_line; -1 when the file is not there.
int read_status(const std::string& path);

// True when DOSBox ran the batch to its end within the time limit.
bool run_dosbox(const dosbox_request& request, std::string& dosbox_output);
