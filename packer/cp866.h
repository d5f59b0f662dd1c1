// UTF-8 text to code page 866, the character set of the packers' console. Pure functions.
#pragma once

#include <cstddef>

// Converts UTF-8 text to CP866 into out (NUL-terminated, cut to fit). A character that
// CP866 lacks, or a byte that is not UTF-8, becomes '?'. Returns the number of bytes
// written, without the NUL.
std::size_t utf8_to_cp866(const char* text, char* out, std::size_t out_size);

// The CP866 code of the UTF-8 character at text, or 0 when it is not valid UTF-8 or CP866
// lacks it; *length is set to the bytes it spans (1 for a byte that begins no character).
unsigned char cp866_character(const char* text, std::size_t* length);
