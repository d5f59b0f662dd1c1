// What a file read from a ROM chip holds: the option ROM images in it and where they begin, the
// padding around them, images and halves that repeat, whether the file is one of a 16-bit card's
// two EPROMs (the even or the odd bytes), and whether it is a system BIOS. It only looks at
// bytes already read; it prints nothing and knows no file.
#pragma once

#include <cstdint>

#include "option_rom.h"

// The parts of a dump in file order; a file of more parts ends with one data part.
constexpr int max_dump_parts = 64;
// A run of one byte shorter than this, after other bytes, is taken as data, not as padding.
constexpr long min_padding_bytes = 16;
// A programmer's file of an erased part holds FFh wherever nothing was written.
constexpr unsigned erased_byte = 0xFF;

enum class dump_part_kind {
    image,    // an option ROM image: 55 AA and a length, at a 512-byte boundary
    padding,  // one byte repeated, up to the next image or the end of the file
    data,     // anything else
};

struct dump_part {
    dump_part_kind kind;
    long offset;  // where the part begins in the file
    long bytes;   // how many of the file's bytes it takes
    // An image: its length, block count x 512; the PCI data structure's image length where the
    // header's block count is 0 (an EFI image's size may not fit in its low byte).
    long image_bytes;
    bool cut_short;    // the file ends inside the image: bytes < image_bytes
    std::uint8_t sum;  // of the image's bytes in the file; 0 in a sound image
    pci_data pci;
    int copy_of;  // the index of an earlier image part with the very same bytes, or -1
    // Padding: the byte repeated.
    unsigned fill;
};

enum class dump_half {
    none,
    even,  // the even bytes of an image: 55, the block count, then every other byte
    odd,   // the odd bytes: AA, then the init entry's jump or call
};

struct chip_dump {
    long file_bytes;
    int part_count;
    dump_part parts[max_dump_parts];
    bool parts_left_out;  // more parts than max_dump_parts: the last one is data to the end
    int image_count;
    // The file is copies of its first repeat_bytes bytes (2, 4, ... of them, as a smaller
    // part written again and again to fill the chip); 0 when it is not.
    long repeat_bytes;
    dump_half half;
    // The last 16 bytes begin with a far jump to F000:xxxx, the processor's reset entry: the
    // image of a system BIOS, however large.
    bool system_bios;
};

// Reads what the count bytes of a file hold.
void read_chip_dump(const unsigned char* bytes, long count, chip_dump& dump);

// The image that begins at offset (any offset, not only a 512-byte boundary) of the count
// bytes, as read_chip_dump takes it: false when no option ROM header is there. copy_of is -1.
bool read_dump_image(const unsigned char* bytes, long count, long offset, dump_part& part);

// The index of the first image part, or -1 when the dump holds none.
int first_dump_image(const chip_dump& dump);

// The two halves of a 16-bit card's pair: even receives bytes 0, 2, 4, ... and odd bytes 1, 3,
// 5, ... of the count bytes; count is even.
void split_halves(const unsigned char* bytes, long count, unsigned char* even, unsigned char* odd);

// The bytes of the pair again, even and odd each half_bytes long, into out (2 x half_bytes).
void join_halves(const unsigned char* even, const unsigned char* odd, long half_bytes, unsigned char* out);

enum class pair_order {
    in_order,  // the first starts 55 and the second AA: byte 0 of the image is in the first
    swapped,   // the first starts AA and the second 55
    unknown,   // neither: the pair holds no option ROM header to tell by
};

// Which of the two halves holds byte 0, as the signature 55 AA tells.
pair_order order_of_halves(const unsigned char* first, const unsigned char* second, long half_bytes);
