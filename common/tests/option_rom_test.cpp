// The option ROM image: the header's fields as decoded from the bytes a ROM tool read and the
// test that they open an option ROM, the byte sum and correction byte, the PCI data structure.
#include <gtest/gtest.h>

#include <string>

#include "option_rom.h"
#include "rom_images.h"

namespace {

TEST(RomHeader, DecodedFieldsAndTheirTest)
{
    for (const auto& c : rom_header_cases()) {
        SCOPED_TRACE(c.what);
        rom_header_fields header =
            decode_rom_header(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(header.signature, c.signature);
        EXPECT_EQ(header.block_count, c.block_count);
        EXPECT_EQ(is_option_rom_header(header), c.is_header);
    }
}

}  // namespace

namespace {

// A PCI expansion ROM image of blocks blocks: the header, the pointer at 18h, "PCIR" at pcir.
std::string pci_image(long blocks, long pcir, unsigned code_type, unsigned indicator)
{
    std::string image(static_cast<std::size_t>(blocks * rom_block_bytes), '\0');
    image[0] = '\x55';
    image[1] = '\xAA';
    image[2] = static_cast<char>(blocks);
    image[0x18] = static_cast<char>(pcir & 0xFF);
    image[0x19] = static_cast<char>(pcir >> 8);
    image.replace(static_cast<std::size_t>(pcir), 4, "PCIR");
    auto at = [&](long field) -> char& { return image[static_cast<std::size_t>(pcir + field)]; };
    at(4) = '\x34';  // vendor 1234h
    at(5) = '\x12';
    at(6) = '\x11';  // device 1111h
    at(7) = '\x11';
    at(0x10) = static_cast<char>(blocks & 0xFF);
    at(0x11) = static_cast<char>(blocks >> 8);
    at(0x14) = static_cast<char>(code_type);
    at(0x15) = static_cast<char>(indicator);
    return image;
}

pci_data pci_of(const std::string& image, long count)
{
    return find_pci_data(reinterpret_cast<const unsigned char*>(image.data()), count);
}

TEST(OptionRom, PciDataStructure)
{
    std::string image = pci_image(78, 0x9A00, pci_code_type_x86, pci_last_image_bit);
    pci_data pci = pci_of(image, static_cast<long>(image.size()));
    ASSERT_TRUE(pci.present);
    EXPECT_EQ(pci.offset, 0x9A00);
    EXPECT_EQ(pci.vendor, 0x1234U);
    EXPECT_EQ(pci.device, 0x1111U);
    EXPECT_EQ(pci.image_blocks, 78);
    EXPECT_EQ(pci.code_type, pci_code_type_x86);
    EXPECT_TRUE(pci.last_image);

    pci_data first_of_two = pci_of(pci_image(4, 0x1C, pci_code_type_x86, 0), 4 * rom_block_bytes);
    ASSERT_TRUE(first_of_two.present);
    EXPECT_FALSE(first_of_two.last_image);
    EXPECT_EQ(pci_of(pci_image(4, 0x40, pci_code_type_efi, 0x80), 4 * rom_block_bytes).code_type, pci_code_type_efi);
}

TEST(OptionRom, NoPciDataStructure)
{
    std::string image = pci_image(2, 0x40, 0, 0x80);
    std::string no_pointer = image;
    no_pointer[0x18] = no_pointer[0x19] = '\0';
    std::string not_pcir = image;
    not_pcir[0x40] = 'X';
    std::string past_end = image;
    past_end[0x18] = '\xF0';  // 3F0h + 18h bytes pass the end of the 2-block image
    past_end[0x19] = '\x03';
    for (const std::string* broken : {&no_pointer, &not_pcir, &past_end}) {
        EXPECT_FALSE(pci_of(*broken, static_cast<long>(broken->size())).present);
    }
    EXPECT_FALSE(pci_of(image, 0x50).present) << "the structure cut off by the bytes read";
    EXPECT_FALSE(pci_of(image, 0x19).present) << "the pointer itself cut off";
}

TEST(OptionRom, SumAndCorrectionByte)
{
    // 55 AA 01 10, zeros: the bytes before the last sum to 10h, and F0h makes the whole 0.
    std::string image = rom_image(1, rom_header(1) + '\x10');
    auto* bytes = reinterpret_cast<unsigned char*>(image.data());
    EXPECT_EQ(byte_sum(bytes, 511), 0x10);
    put_correction_byte(bytes, 512);
    EXPECT_EQ(bytes[511], 0xF0);
    EXPECT_EQ(byte_sum(bytes, 512), 0);
    EXPECT_EQ(correction_byte(0), 0);
    // A 255-block image sums more bytes than a 16-bit count holds.
    std::string big(static_cast<std::size_t>(max_rom_bytes), '\x01');
    EXPECT_EQ(byte_sum(reinterpret_cast<const unsigned char*>(big.data()), max_rom_bytes - 1),
              (max_rom_bytes - 1) % 256);
}

}  // namespace
