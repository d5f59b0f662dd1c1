// Option ROM images for the tests, worked out plainly and apart from the programs: the header,
// an image of whole blocks, the byte sum and the correction byte, and the header cases that
// every ROM tool must tell apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// 55 AA and the block count.
std::string rom_header(unsigned block_count);

// An image of the given 512-byte blocks: the leading bytes, then zeros.
std::string rom_image(std::size_t blocks, const std::string& leading);

// The sum of the bytes, modulo 256.
unsigned rom_byte_sum(const std::string& bytes);

// Sets the last byte so that the image sums to 0 again, after a change elsewhere in it.
void put_rom_correction_byte(std::string& image);

struct rom_header_case {
    const char* what;
    std::string bytes;  // what was read: a file or a memory source may end early
    long signature;     // bytes 0 and 1 as a little-endian word; -1 when they were not there
    long block_count;   // byte 2; -1 when it was not there
    bool is_header;     // the signature is AA55h and the block count 1..255
};

// Every header case: bytes cut short, the block count at its limits, the signature wrong.
const std::vector<rom_header_case>& rom_header_cases();

// A whole image of the given blocks that a BIOS would run: the header, a short jump at the init
// entry, bytes drawn from the seed, and the correction byte last, so that it sums to 0.
std::string sound_rom_image(std::size_t blocks, unsigned seed);

// A PCI expansion ROM image: sound_rom_image's bytes with the pointer at 18h to a PCI data
// structure at 40h (vendor, device, the image length in blocks, the code type, the last-image
// bit), summing to 0. header_blocks is what byte 2 says; an EFI image's may differ.
std::string pci_rom_image(std::size_t blocks, unsigned vendor, unsigned device, unsigned code_type, bool last,
                          unsigned seed, unsigned header_blocks);
