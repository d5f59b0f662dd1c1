// The grabber command: the run of rom_grabber.h and every message about it.
#pragma once

// `--help` or `--version` as the only argument: prints the answer and returns true. Any
// other arguments are ignored by the grabber, false.
bool show_information(int argc, char** argv);

// Copies the ROM from the memory source into "tqb.bin" and tells the user how it went, on
// standard output. The exit status (romdump_status).
int run_romdump(const char* source);
