// The ROM chips an image goes into: the common EPROM, EEPROM and flash parts of PC cards and
// boards, and their sizes.
#pragma once

struct chip_part {
    const char* name;  // as printed on the part, without the maker's prefix: "27C256"
    long bytes;
    const char* kind;  // "UV EPROM", "EEPROM", "flash"
};

// Every part romchip knows, smallest first.
extern const chip_part chip_parts[];
extern const int chip_part_count;

// The part of that name, told apart from case; nullptr when there is none.
const chip_part* find_chip_part(const char* name);
