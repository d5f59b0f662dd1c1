#include "dosbox.h"

#include <cstdlib>

#include "run_program.h"

std::string status_line(const std::string& status_file, const std::string& up)
{
    return "call " + up + "STATUS.BAT " + status_file;
}

namespace {

// STATUS.BAT: IF ERRORLEVEL n is true for every status >= n, so the first true rung from 255
// down is the status; each rung jumps to a line that writes its own number into %1.
std::string status_batch()
{
    std::string batch;
    for (int n = 255; n >= 0; --n) {
        batch += "if errorlevel " + std::to_string(n) + " goto s" + std::to_string(n) + "\r\n";
    }
    for (int n = 255; n >= 0; --n) {
        batch += ":s" + std::to_string(n) + "\r\necho " + std::to_string(n) + "> %1\r\ngoto end\r\n";
    }
    return batch + ":end\r\n";
}

}  // namespace

int read_status(const std::string& path)
{
    if (!file_exists(path)) {
        return -1;
    }
    return std::atoi(read_file(path).c_str());
}

bool run_dosbox(const dosbox_request& request, std::string& dosbox_output)
{
    std::string batch;
    for (const std::string& line : request.commands) {
        batch += line + "\r\n";
    }
    batch += "echo done> DONE.TXT\r\n";
    write_file(request.folder + "/RUN.BAT", batch);
    write_file(request.folder + "/STATUS.BAT", status_batch());
    // The whole configuration: DOSBox reads no other, and the one folder it may write to is
    // the test's own.
    std::string config = "[sdl]\noutput=surface\n"
                         "[dosbox]\nmachine=" +
                         request.machine +
                         "\nmemsize=16\n"
                         "[cpu]\ncore=normal\ncycles=max\n"
                         "[mixer]\nnosound=true\n"
                         "[speaker]\npcspeaker=false\ntandy=off\n"
                         "[autoexec]\nmount c \"" +
                         request.folder + "\"\nc:\ncall RUN.BAT\nexit\n";
    std::string config_path = request.folder + "/../dosbox.conf";
    write_file(config_path, config);
    program_options options;
    options.time_limit_seconds = request.time_limit_seconds;
    options.set_env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + request.folder + "/.."};
    program_run dosbox = run_program({"dosbox", "-conf", config_path, "-noconsole"}, options);
    dosbox_output = dosbox.out + dosbox.err;
    bool done = file_exists(request.folder + "/DONE.TXT");
    return !dosbox.timed_out && done;
}
