// Boots QEMU's PC (software emulation, SeaBIOS, QEMU's VGA BIOS) with an option ROM, headless,
// and watches it: the debug console on port E9h, SeaBIOS's log on port 402h, and the monitor
// on a UNIX socket for a screendump. Every run has its own time limit and its QEMU is killed
// when the run ends, however it ends.
#pragma once

#include <string>
#include <vector>

// One thing the run does, in order: wait for bytes on port E9h or for a text in SeaBIOS's
// log (until they have come times times in all), or send a command to the monitor and wait
// for its answer.
struct boot_step {
    enum { debug_console, seabios_log, monitor } kind;
    std::string text;
    long times = 1;
};

struct boot_run {
    bool started = false;       // QEMU was started and its monitor answered
    bool completed = false;     // every step was done before the time limit
    long steps_done = 0;        // the steps done, in order
    double seconds = -1;        // from the start of QEMU to the end of the first step
    std::string debug_console;  // bytes the machine wrote to port E9h
    std::string seabios_log;    // SeaBIOS's log from port 402h
    std::string qemu_output;    // QEMU's own standard output and error
};

struct boot_request {
    std::string rom;  // given as -option-rom; empty: none
    // The display and its ROM: QEMU's arguments that stand in place of "-vga std", such as
    // {"-device", "VGA,romfile=vgabios.bin"} or {"-vga", "none", "-device", "isa-vga", "-L", DIR}.
    std::vector<std::string> display = {"-vga", "std"};
    std::vector<std::string> more_arguments;  // appended last: a boot disk, memory size, ...
    std::string folder;                       // for the logs and the monitor's socket
    std::vector<boot_step> steps;             // then QEMU is told to quit
    double time_limit_seconds = 30;           // for the whole run; then QEMU is killed
};

boot_run boot_qemu(const boot_request& request);
