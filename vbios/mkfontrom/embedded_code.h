// The font ROM's init code, assembled at build time and built into the program.
#pragma once

extern const unsigned char font_rom_init[];
extern const long font_rom_init_bytes;
