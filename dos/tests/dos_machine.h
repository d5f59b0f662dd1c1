// Runs a DOS program in QEMU's PC (software emulation, SeaBIOS) on the tests' own DOS
// (dos_machine.asm): a boot sector that loads the .COM and serves the DOS 2.0 calls it
// makes from memory, with any 128 KB planted at C0000h..DFFFFh first. What the program left
// behind (its exit status, the console's bytes, the files) comes back through port E9h.
// Every run has its own time limit.
#pragma once

#include <map>
#include <string>

struct dos_machine_request {
    std::string program;              // the .COM's bytes
    std::string tail;                 // the command line after the program's name, as typed
    std::string rom_area;             // empty, or exactly 131072 bytes for C0000h..DFFFFh
    std::string file_name;            // empty, or the one file there is before the run
    std::string file_bytes;           // at most 128 KB
    bool file_read_only = false;      // opening it to write and creating it fail: access denied
    long disk_bytes = 0;              // > 0: a file holds no more bytes, as on a full disk
    long memory_bytes = 0;            // > 0: the program's memory from its PSP on (at most 128 KB)
    int time_limit_seconds = 60;      // then QEMU is killed
    bool count_instructions = false;  // -icount shift=0, so that the counts below are exact
};

struct dos_machine_run {
    bool completed = false;  // the program ended (INT 21h AH=4Ch) and everything came back
    int exit_status = -1;
    long instructions = -1;                    // from the program's first instruction to its end
    long service_instructions = -1;            // of them, those of the DOS calls
    std::string console;                       // what the program wrote to handles 0..4
    std::map<std::string, std::string> files;  // by upper-case name, after the run
    std::string report;                        // what came through port E9h, and QEMU's output, for a failure message
};

dos_machine_run run_dos_machine(const dos_machine_request& request);
