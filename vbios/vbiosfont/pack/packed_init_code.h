// The packed video BIOS's init code (packed_init.asm), assembled at build time with each
// unpacker and built into the library. Each binary ends, past the code, in a table of words:
// the offsets of the two bytes that take the image's KB and of the word that takes its length
// in words, then the length of the code, which is where the stream begins.
#pragma once

extern const unsigned char packed_init_small[];
extern const long packed_init_small_bytes;
extern const unsigned char packed_init_fast[];
extern const long packed_init_fast_bytes;
