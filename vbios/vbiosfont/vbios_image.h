// A video BIOS image file as read whole: the first option ROM image in it (header, length, byte
// sum, PCI data structure), the images that may follow it, and what tells a copy taken from
// memory after the BIOS ran from the file that is flashed. The caller reads the file; this
// module only looks at its bytes.
#pragma once

#include <cstdint>

#include "option_rom.h"

// A PCI expansion ROM is at most 16 MB; the file is read whole, so that images after the
// first one are written back as they were.
constexpr long max_image_file_bytes = 16L * 1024 * 1024;

enum class image_status {
    ok,
    not_option_rom,  // no 55 AA and a block count of 1..255 at its start
    cut_short,       // the file ends before the block count's 512-byte blocks do
};

// SeaBIOS's VGA BIOS keeps a flag that its init has run, in its own image: its init code
// tests it first (MOV EAX, CS:[flag]; TEST EAX, EAX) and returns at once when it is set. A
// copy of its shadow after boot has it set and never initialises again.
struct init_flag {
    bool found;   // the init code tests a flag as this BIOS does
    long offset;  // the flag's dword
    bool set;     // the init has run in this copy
};

struct vbios_image {
    const unsigned char* bytes;  // the whole file, the caller's
    long file_bytes;
    long image_bytes;  // the first image: block count x 512
    pci_data pci;
    std::uint8_t sum;  // of the first image's bytes; 0 in a sound image
    init_flag flag;
};

// Looks at the file's bytes (file_bytes of them) as a video BIOS image: its first image's
// header, length, sum, PCI data structure and init flag. out.bytes is bytes.
image_status examine_vbios_image(const unsigned char* bytes, long file_bytes, vbios_image& out);

// Where the flag is and whether it is set, as the init code at offset 3 shows it: a near jump
// to the entry, its first near call to the init routine, and there the test of the flag.
init_flag find_init_flag(const unsigned char* image, long image_bytes);
