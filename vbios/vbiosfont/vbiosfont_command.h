// The video BIOS font tool: `vbiosfont find | show | get | put | pack | unpack`, from the arguments to
// the closed output file.
#pragma once

// Exit statuses, one name per kind of end.
enum vbiosfont_status : int {
    vbiosfont_ok = 0,
    vbiosfont_usage = 1,           // no verb, a wrong number of names, a --at that does not parse
    vbiosfont_cannot_read = 2,     // the image cannot be opened or read, or is not a regular file
    vbiosfont_not_a_rom = 3,       // no option ROM header, or the file is shorter than its header says
    vbiosfont_no_table = 4,        // no font table found, or none of the height asked for
    vbiosfont_bad_font = 5,        // a font file cannot be read or is not a font vbiosfont takes
    vbiosfont_two_fonts = 6,       // two fonts of one height
    vbiosfont_not_as_flashed = 7,  // put: a copy taken after the BIOS ran, or an image that does not sum to 0
    vbiosfont_same_file = 8,       // the output names the image or a font
    vbiosfont_cannot_create = 9,   // the output cannot be created
    vbiosfont_write_failed = 10,   // a write or the close of the output failed
    vbiosfont_no_sum_byte = 11,    // put: the image's last byte lies in a font table
    vbiosfont_no_conversion = 12,  // the system's iconv cannot convert from the code page named
    vbiosfont_too_large = 13,      // pack: an image over 127 blocks, more than the init code unpacks
    vbiosfont_pci_length = 14,     // pack: the PCI data structure gives another length than the header
    vbiosfont_not_smaller = 15,    // pack: packed, the image would not take fewer blocks
    vbiosfont_pack_failed = 16,    // pack: the packed stream did not read back as the image
    vbiosfont_packed = 17,         // find, show, get, put, pack: the image is one that pack made
    vbiosfont_not_packed = 18,     // unpack: not an image pack made, or its stream does not read back
    vbiosfont_cannot_pack = 19,    // pack: not x86 code, a PCI 3.0 structure it cannot keep, or data after the image
    vbiosfont_unsure = 20,         // put: two tables or lists of a height, or one only likely: give it with --at
    vbiosfont_bad_place = 21,      // --at: outside the image, past FFFFh, over the ROM's structures, a table or a list
};

// The whole run; every message goes to standard output.
vbiosfont_status run_vbiosfont(int argc, char** argv);
