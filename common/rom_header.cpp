#include "rom_header.h"

bool is_option_rom_header(long signature, long block_count)
{
    return signature == static_cast<long>(rom_signature) && block_count >= 1 &&
           block_count <= static_cast<long>(max_rom_blocks);
}
