// The font ROMs' init codes, assembled at build time and built into the program.
#pragma once

extern const unsigned char font_rom_init[];  // the load-once ROM's
extern const long font_rom_init_bytes;
extern const unsigned char font_rom_resident[];  // the resident ROM's
extern const long font_rom_resident_bytes;
