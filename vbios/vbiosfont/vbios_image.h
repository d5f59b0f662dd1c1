// A video BIOS image file read whole: the first option ROM image in it (header, length, byte
// sum, PCI data structure), the images that may follow it, and what tells a copy taken from
// memory after the BIOS ran from the file that is flashed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "option_rom.h"

// A PCI expansion ROM is at most 16 MB; the file is read whole, so that images after the
// first one are written back as they were.
constexpr long max_image_file_bytes = 16L * 1024 * 1024;

enum class image_status {
    ok,
    cannot_open,       // missing or unreadable; errno says why
    not_regular_file,  // a folder, a device, a FIFO: never read
    read_failed,       // the system reported an error, or the file changed while it was read
    too_large,         // more than max_image_file_bytes
    not_option_rom,    // no 55 AA and a block count of 1..255 at its start
    cut_short,         // the file ends before the block count's 512-byte blocks do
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
    const unsigned char* bytes;  // the whole file, in static storage of the module
    long file_bytes;
    long image_bytes;  // the first image: block count x 512
    pci_data pci;
    std::uint8_t sum;  // of the first image's bytes; 0 in a sound image
    init_flag flag;
};

// Reads the file at path whole into the module's storage and looks at its first image.
image_status read_vbios_image(const char* path, vbios_image& out);

// The module's copy of the file, for a change before it is written out.
unsigned char* vbios_image_bytes();

// Where the flag is and whether it is set, as the init code at offset 3 shows it: a near jump
// to the entry, its first near call to the init routine, and there the test of the flag.
init_flag find_init_flag(const unsigned char* image, long image_bytes);

enum class output_status {
    ok,
    same_file,        // the output is the image read (also through another name or a link)
    standard_output,  // the output is where the messages go
    cannot_create,    // errno says why
    write_failed,     // a write or the close failed; the file keeps what was written
};

// Creates the output at path ("wb"), once it is known to be neither the image read last nor
// standard output: nullptr with the reason in status otherwise, and nothing emptied.
std::FILE* create_vbios_output(const char* path, output_status& status);

// Closes an output; written is false when a write to it failed. ok or write_failed.
output_status close_vbios_output(std::FILE* out, bool written);
