// The worked examples of the stream format: inputs and the exact streams they pack to.
#pragma once

#include <string>

#include "pack_helpers.h"

struct worked_stream {
    const char* what;
    std::string input;
    std::string stream;
};

inline const worked_stream worked_streams[] = {
    {"one byte: literal and end marker", "a", hex("05 00 61 01 00 00")},
    {"aaaa: literal, short match 3 at distance 1", "aaaa", hex("51 00 61 FF 01 00 00")},
    {"abcabcabc: long match 6 at distance 3", "abcabcabc", hex("57 00 61 62 63 FD FC 01 00 00")},
    {"ababab: short match 4 at distance 2", "ababab", hex("93 00 61 62 FE 01 00 00")},
    {"run of 3: short match 2", std::string(3, 'a'), hex("41 00 61 FF 01 00 00")},
    {"run of 6: short match 5", std::string(6, 'a'), hex("59 00 61 FF 01 00 00")},
    {"run of 7: long match 6", std::string(7, 'a'), hex("15 00 61 FF FC 01 00 00")},
    {"run of 10: long match 9", std::string(10, 'a'), hex("15 00 61 FF FF 01 00 00")},
    {"run of 11: extended length 10", std::string(11, 'a'), hex("15 00 61 FF F8 09 01 00 00")},
    {"run of 257: extended length 256", std::string(257, 'a'), hex("15 00 61 FF F8 FF 01 00 00")},
    {"run of 258: literal after the longest match", std::string(258, 'a'), hex("2D 00 61 FF F8 FF 61 01 00 00")},
    {"run of 259: short match 2 after the longest match", std::string(259, 'a'), hex("05 01 61 FF F8 FF FF 01 00 00")},
    {"end marker's second bit fills the word: extra word 0000", "abcdefghijklmn",
     hex("FF BF") + "abcdefghijklmn" + hex("00 00 01 00 00")},
    {"end marker's first bit fills the word", "abcdefghijklmno",
     hex("FF 7F") + "abcdefghijklmno" + hex("01 00 01 00 00")},
    {"match split across two words: its bytes follow the second word", "abcdefghijklmnoabcdefghij",
     hex("FF 7F") + "abcdefghijklmno" + hex("05 00 F1 F8 09 01 00 00")},
};
