// Boots QEMU's PC (software emulation, SeaBIOS, QEMU's VGA BIOS) with an option ROM, headless,
// and watches it: the debug console on port E9h, SeaBIOS's log on port 402h, and the monitor
// on a UNIX socket for a screendump. Every run has its own time limit and its QEMU is killed
// when the run ends, however it ends.
#pragma once

#include <string>

struct boot_run {
    bool started = false;       // QEMU was started and its monitor answered
    bool waited_for = false;    // what the run waited for came before the time limit
    bool screen_taken = false;  // the screendump was written
    double seconds = -1;        // from the start of QEMU to what the run waited for
    std::string debug_console;  // bytes the machine wrote to port E9h
    std::string seabios_log;    // SeaBIOS's log from port 402h
    std::string qemu_output;    // QEMU's own standard output and error
};

struct boot_request {
    std::string rom;                 // given as -option-rom
    std::string folder;              // for the logs, the socket and the screendump
    std::string wait_for_marker;     // wait for these bytes on port E9h, or
    std::string wait_for_log;        // for this text in SeaBIOS's log
    std::string screendump;          // a PPM taken once the marker came; empty: none
    double time_limit_seconds = 30;  // the run is killed after this
};

boot_run boot_qemu(const boot_request& request);
