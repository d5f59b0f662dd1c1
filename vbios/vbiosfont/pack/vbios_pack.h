// A video BIOS that carries itself packed: the first image of an option ROM file becomes an
// 8086 init code (packed_init.asm) followed by the whole image packed by the optimal parser.
// At init the code unpacks the image over its own shadow copy and enters it at offset 3, so
// the system BIOS runs the image as it was. The header's block count and the PCI data
// structure's image length give the packed size; the image's own size byte, back in place
// after the unpacking, tells the system BIOS how much to keep.
#pragma once

enum class vbios_pack_status {
    ok,
    not_option_rom,      // no 55 AA header with a block count, or shorter than its header says
    bad_sum,             // the first image's bytes do not sum to 0: no system BIOS runs it
    too_large,           // more than max_packed_blocks: more than the init code unpacks
    pci_length_differs,  // its PCI data structure gives another image length than the header
    not_smaller,         // packed, the first image would take as many blocks or more
    no_room,             // out_room is less than the input's length
    packing_failed,      // the packer failed, or its stream does not read back as the image
    not_x86,             // its PCI data structure says another code type than x86: the init code would not run
    code_pointers,       // a PCI 3.0 structure points to code (configuration utility, CLP entry) the stream hides
    device_list_open,    // a PCI 3.0 device list without its 0000h end inside the image
    already_packed,      // the image is packed already: vbiosfont pack made it
};

// The largest first image packed: its image and its stream each fit in one 64 KB segment, and
// the packer takes at most 65520 bytes.
constexpr long max_packed_blocks = 127;

struct vbios_pack_result {
    vbios_pack_status status;
    long output_bytes;     // the packed file: the packed first image, then any later images
    long original_blocks;  // the first image's block count
    long packed_blocks;    // the packed first image's
    long stream_bytes;     // the packed stream's length
    long code_bytes;       // the init code's, the unpacker included
};

// Packs the option ROM file of image_bytes bytes at image into out (out_room bytes, at least
// image_bytes), with unpack_fast when fast is set, else unpack_small. Everything after the
// first image (later images of a PCI ROM) follows the packed image as it was. The first image
// must be x86 code (no PCI data structure, or code type 0): an EFI image packed behind 8086
// code would be neither. The packed image's PCI data structure and PnP header are the
// original's, the PCI image length set to the packed blocks, and a PCI 3.0 structure's device
// list is kept beside it; a PCI 3.0 structure that points to code in the image (a
// configuration utility's header, a CLP entry) is refused, as that code lies in the stream
// until init. Its last byte brings its sum to 0. The stream is read back by the
// library's reader and compared with the image before the result is given. On a refusal out
// holds nothing of use and output_bytes is 0.
vbios_pack_result pack_vbios(const unsigned char* image, long image_bytes, bool fast, unsigned char* out,
                             long out_room);

// The init code's length, the unpacker included: where the stream begins.
long packed_init_code_bytes(bool fast);

// True when the stream of stream_bytes bytes reads back, by the library's reader, as exactly
// the image_bytes bytes at image: the check every stream passes before it goes into a ROM.
bool stream_restores(const unsigned char* stream, long stream_bytes, const unsigned char* image, long image_bytes);

// What the init code at the start of a packed image tells of it.
struct packed_vbios {
    bool packed;          // the first image begins with the init code of pack_vbios
    bool fast;            // with unpack_fast; else unpack_small
    long packed_bytes;    // the packed first image: its block count x 512
    long original_bytes;  // the image it unpacks to
};

// Whether the first image of the image_bytes bytes at image is one that pack_vbios made: its
// header, then the init code of either routine byte for byte but the numbers the packer sets.
packed_vbios find_packed_vbios(const unsigned char* image, long image_bytes);

enum class vbios_unpack_status {
    ok,
    not_packed,  // not an image pack_vbios made
    damaged,     // the stream does not read back as an option ROM image of the length the code gives, summing to 0
    no_room,     // out_room is less than the original image and the later ones
};

struct vbios_unpack_result {
    vbios_unpack_status status;
    long output_bytes;  // the original first image, then the images after the packed one
};

// Gives back, into out (out_room bytes), the file that pack_vbios packed into the image_bytes
// bytes at image: the stream unpacked by the library's reader, then the later images as they
// follow the packed one. Byte for byte the file packed.
vbios_unpack_result unpack_vbios(const unsigned char* image, long image_bytes, unsigned char* out, long out_room);

const char* vbios_unpack_status_text(vbios_unpack_status status);

// An English description of the status, without a line end, for a message such as
// "vgabios.bin: packed it would not take fewer blocks".
const char* vbios_pack_status_text(vbios_pack_status status);
