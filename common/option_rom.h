// The option ROM image: the header (signature and block count), the byte sum with its
// correction byte, and the PCI data structure that a PCI expansion ROM points to.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes 0x55, 0xAA read together as a little-endian word.
constexpr unsigned rom_signature = 0xAA55;
constexpr long rom_block_bytes = 512;
constexpr unsigned max_rom_blocks = 255;
// The largest image a header can declare: 255 blocks of 512 bytes.
constexpr long max_rom_bytes = max_rom_blocks * rom_block_bytes;
// The signature word, then the block count.
constexpr std::size_t rom_header_bytes = 3;
constexpr long rom_block_count_offset = 2;
// The init entry that the system BIOS calls far, with a near jump or call there.
constexpr long rom_init_offset = 3;

// The header's two fields; -1 where the bytes ended before the field.
struct rom_header_fields {
    long signature;    // bytes 0 and 1 as a little-endian word
    long block_count;  // byte 2: the image length in units of 512 bytes
};

// The little-endian 16-bit word at offset, as every field of an option ROM is kept; and the same
// written.
long word_at(const unsigned char* bytes, long offset);
void put_word(unsigned char* bytes, long offset, long value);

// The fields of the first count bytes of an image (count may be less than three, when the
// image or the file ends early; bytes past the header are not looked at).
rom_header_fields decode_rom_header(const unsigned char* bytes, std::size_t count);

// True when the header opens an option ROM: signature 0xAA55 and a block count of 1..255.
// A header that could not be read whole (a field of -1) is not one.
bool is_option_rom_header(rom_header_fields header);

// The sum of count bytes, modulo 256.
std::uint8_t byte_sum(const unsigned char* bytes, long count);

// The last byte that brings the whole image to a sum of 0 modulo 256, given the sum of the
// bytes before it.
std::uint8_t correction_byte(std::uint8_t sum);

// Puts the correction byte last in an image of image_bytes bytes, so that they sum to 0.
void put_correction_byte(unsigned char* image, long image_bytes);

// The PnP expansion header: the word at 1Ah of the image points to it, it begins with "$PnP",
// and its length in 16-byte units is at 5.
constexpr long pnp_pointer_offset = 0x1A;
constexpr long pnp_length_field = 5;
constexpr long pnp_unit_bytes = 16;

struct pnp_header {
    long offset;  // where it begins in the image; 0: none
    long bytes;   // its length
};

// The PnP expansion header of the image of image_bytes bytes, when the pointer lands on one that
// lies whole inside it; {0, 0} otherwise.
pnp_header find_pnp_header(const unsigned char* image, long image_bytes);

// The PCI data structure: the little-endian word at 18h of the image points to it, and it
// begins with "PCIR". Only the fields a ROM tool looks at are decoded.
constexpr long pci_data_pointer_offset = 0x18;
constexpr long pci_data_bytes = 0x18;  // up to and including the indicator byte and the word after
constexpr unsigned pci_code_type_x86 = 0;
constexpr unsigned pci_code_type_efi = 3;
constexpr unsigned pci_last_image_bit = 0x80;

struct pci_data {
    bool present;     // the pointer lands on "PCIR" with the whole structure inside the bytes
    long offset;      // where the structure begins in the image
    unsigned vendor;  // vendor and device ID
    unsigned device;
    long image_blocks;   // the image length at 10h, in 512-byte units
    unsigned code_type;  // 14h: 0 for x86 (PC-AT) code, 3 for EFI
    bool last_image;     // bit 7 of the indicator at 15h: no image follows this one
};

// The PCI data structure of the image that begins at bytes (count bytes are there to read).
pci_data find_pci_data(const unsigned char* bytes, long count);

// The offset of the image length word within the structure, for a tool that rewrites it.
constexpr long pci_image_length_field = 0x10;

// The class code of a network card's socket (base class 02h, subclass 00h: Ethernet), which a
// boot ROM's PCI data structure names when none other is asked for.
constexpr unsigned long pci_network_class_code = 0x020000;

// The card whose socket holds a PCI expansion ROM, as its PCI data structure names it.
struct pci_card {
    unsigned vendor;  // vendor and device ID, 0..FFFFh
    unsigned device;
    unsigned long class_code;  // base class, subclass, programming interface: 0..FFFFFFh
};

// Writes a PCI data structure of revision 0 at offset at (pci_data_bytes, at a multiple of 4)
// for the card: x86 code, the last image, image_blocks long; and points the word at 18h to it.
void put_pci_data(unsigned char* image, long at, const pci_card& card, long image_blocks);
