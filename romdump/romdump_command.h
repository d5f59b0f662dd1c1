// The grabber command: the run of rom_grabber.h and every message about it.
#pragma once

// Copies the ROM from the memory source into "tqb.bin" and tells the user how it went, on
// standard output. The exit status (romdump_status).
int run_romdump(const char* source);
