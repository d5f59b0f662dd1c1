#include "rom_images.h"

#include "sample_inputs.h"

std::string rom_header(unsigned block_count)
{
    return std::string("\x55\xAA", 2) + static_cast<char>(block_count);
}

std::string rom_image(std::size_t blocks, const std::string& leading)
{
    std::string image = leading;
    image.resize(blocks * 512, '\0');
    return image;
}

unsigned rom_byte_sum(const std::string& bytes)
{
    unsigned sum = 0;
    for (char c : bytes) {
        sum = (sum + static_cast<unsigned char>(c)) & 0xFFU;
    }
    return sum;
}

void put_rom_correction_byte(std::string& image)
{
    image.back() = static_cast<char>((256 - rom_byte_sum(image.substr(0, image.size() - 1))) & 0xFFU);
}

const std::vector<rom_header_case>& rom_header_cases()
{
    static const std::vector<rom_header_case> cases = {
        {"nothing read", "", -1, -1, false},
        {"one byte", "\x55", -1, -1, false},
        {"signature only", "\x55\xAA", 0xAA55, -1, false},
        {"block count 0", std::string("\x55\xAA\x00", 3), 0xAA55, 0, false},
        {"block count 1", "\x55\xAA\x01", 0xAA55, 1, true},
        {"block count 128", "\x55\xAA\x80", 0xAA55, 128, true},
        {"block count 255", "\x55\xAA\xFF", 0xAA55, 255, true},
        {"bytes past the header are not looked at", "\x55\xAA\x02\xFF\xFF", 0xAA55, 2, true},
        {"signature bytes swapped", "\xAA\x55\x01", 0x55AA, 1, false},
        {"high byte of the signature wrong", "\x55\xAB\x01", 0xAB55, 1, false},
        {"both bytes high", "\xFF\xFF\xFF", 0xFFFF, 255, false},
        {"text", "MZ\x90", 0x5A4D, 0x90, false},
    };
    return cases;
}

std::string sound_rom_image(std::size_t blocks, unsigned seed)
{
    std::string image = random_bytes(blocks * 512, seed);
    image.replace(0, 3, rom_header(static_cast<unsigned>(blocks)));
    image[3] = '\xEB';  // JMP SHORT to the init code
    put_rom_correction_byte(image);
    return image;
}

std::string pci_rom_image(std::size_t blocks, unsigned vendor, unsigned device, unsigned code_type, bool last,
                          unsigned seed, unsigned header_blocks)
{
    std::string image = sound_rom_image(blocks, seed);
    auto put = [&](std::size_t at, unsigned value) { image[at] = static_cast<char>(value & 0xFFU); };
    constexpr std::size_t pcir = 0x40;
    put(2, header_blocks);
    put(0x18, pcir);
    put(0x19, 0);
    image.replace(pcir, 4, "PCIR");
    put(pcir + 4, vendor);
    put(pcir + 5, vendor >> 8);
    put(pcir + 6, device);
    put(pcir + 7, device >> 8);
    put(pcir + 0x10, static_cast<unsigned>(blocks));
    put(pcir + 0x11, static_cast<unsigned>(blocks) >> 8);
    put(pcir + 0x14, code_type);
    put(pcir + 0x15, last ? 0x80 : 0);
    put_rom_correction_byte(image);
    return image;
}
