#include "option_rom.h"

#include <cstring>

namespace {

constexpr unsigned char pci_signature[4] = {'P', 'C', 'I', 'R'};

}  // namespace

long word_at(const unsigned char* bytes, long offset)
{
    return static_cast<long>(bytes[offset]) | static_cast<long>(bytes[offset + 1]) << 8;
}

void put_word(unsigned char* bytes, long offset, long value)
{
    bytes[offset] = static_cast<unsigned char>(value & 0xFF);
    bytes[offset + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

pnp_header find_pnp_header(const unsigned char* image, long image_bytes)
{
    if (image_bytes < pnp_pointer_offset + 2) {
        return {0, 0};
    }
    long at = word_at(image, pnp_pointer_offset);
    if (at < pnp_pointer_offset + 2 || at + pnp_length_field >= image_bytes ||
        std::memcmp(image + at, "$PnP", 4) != 0) {
        return {0, 0};
    }
    long length = image[at + pnp_length_field] * pnp_unit_bytes;
    if (length == 0 || at + length > image_bytes) {
        return {0, 0};
    }
    return {at, length};
}

rom_header_fields decode_rom_header(const unsigned char* bytes, std::size_t count)
{
    long signature = count >= 2 ? word_at(bytes, 0) : -1;
    long block_count = count >= 3 ? static_cast<long>(bytes[2]) : -1;
    return {signature, block_count};
}

bool is_option_rom_header(rom_header_fields header)
{
    return header.signature == static_cast<long>(rom_signature) && header.block_count >= 1 &&
           header.block_count <= static_cast<long>(max_rom_blocks);
}

std::uint8_t byte_sum(const unsigned char* bytes, long count)
{
    unsigned sum = 0;
    for (long i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<std::uint8_t>(sum);
}

std::uint8_t correction_byte(std::uint8_t sum)
{
    return static_cast<std::uint8_t>(256 - sum);
}

void put_correction_byte(unsigned char* image, long image_bytes)
{
    image[image_bytes - 1] = correction_byte(byte_sum(image, image_bytes - 1));
}

pci_data find_pci_data(const unsigned char* bytes, long count)
{
    pci_data none{false, 0, 0, 0, 0, 0, false};
    if (count < pci_data_pointer_offset + 2) {
        return none;
    }
    long at = word_at(bytes, pci_data_pointer_offset);
    // Inside the image, past the pointer itself, and whole.
    if (at < pci_data_pointer_offset + 2 || at + pci_data_bytes > count ||
        std::memcmp(bytes + at, pci_signature, sizeof pci_signature) != 0) {
        return none;
    }
    const unsigned char* pcir = bytes + at;
    return {true,
            at,
            static_cast<unsigned>(word_at(pcir, 4)),
            static_cast<unsigned>(word_at(pcir, 6)),
            word_at(pcir, pci_image_length_field),
            pcir[0x14],
            (pcir[0x15] & pci_last_image_bit) != 0};
}

void put_pci_data(unsigned char* image, long at, const pci_card& card, long image_blocks)
{
    unsigned char* pcir = image + at;
    std::memset(pcir, 0, pci_data_bytes);
    std::memcpy(pcir, pci_signature, sizeof pci_signature);
    put_word(pcir, 4, static_cast<long>(card.vendor));
    put_word(pcir, 6, static_cast<long>(card.device));
    put_word(pcir, 0x0A, pci_data_bytes);  // the structure's length; 08h, no device list, and 0Ch, revision 0
    pcir[0x0D] = static_cast<unsigned char>(card.class_code & 0xFF);        // programming interface,
    pcir[0x0E] = static_cast<unsigned char>(card.class_code >> 8 & 0xFF);   // subclass,
    pcir[0x0F] = static_cast<unsigned char>(card.class_code >> 16 & 0xFF);  // base class
    put_word(pcir, pci_image_length_field, image_blocks);
    pcir[0x14] = pci_code_type_x86;
    pcir[0x15] = pci_last_image_bit;
    put_word(image, pci_data_pointer_offset, at);
}
