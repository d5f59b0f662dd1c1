// The font ROMs' init codes, assembled at build time and built into the program: the
// load-once ROM's, the resident ROM's for each height of the video BIOS's own fonts and for
// all three at once (_all), each without the --show code and with it (_show).
#pragma once

extern const unsigned char font_rom_once[];
extern const long font_rom_once_bytes;
extern const unsigned char font_rom_once_show[];
extern const long font_rom_once_show_bytes;
extern const unsigned char font_rom_resident_8[];
extern const long font_rom_resident_8_bytes;
extern const unsigned char font_rom_resident_8_show[];
extern const long font_rom_resident_8_show_bytes;
extern const unsigned char font_rom_resident_14[];
extern const long font_rom_resident_14_bytes;
extern const unsigned char font_rom_resident_14_show[];
extern const long font_rom_resident_14_show_bytes;
extern const unsigned char font_rom_resident_16[];
extern const long font_rom_resident_16_bytes;
extern const unsigned char font_rom_resident_16_show[];
extern const long font_rom_resident_16_show_bytes;
extern const unsigned char font_rom_resident_all[];
extern const long font_rom_resident_all_bytes;
extern const unsigned char font_rom_resident_all_show[];
extern const long font_rom_resident_all_show_bytes;
