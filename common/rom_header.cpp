#include "rom_header.h"

rom_header_fields decode_rom_header(const unsigned char* bytes, std::size_t count)
{
    long signature = count >= 2 ? static_cast<long>(bytes[0]) | static_cast<long>(bytes[1]) << 8 : -1;
    long block_count = count >= 3 ? static_cast<long>(bytes[2]) : -1;
    return {signature, block_count};
}

bool is_option_rom_header(rom_header_fields header)
{
    return header.signature == static_cast<long>(rom_signature) && header.block_count >= 1 &&
           header.block_count <= static_cast<long>(max_rom_blocks);
}
