#include "chip_parts.h"

#include <strings.h>

namespace {

constexpr long kb = 1024;

}  // namespace

// An NMOS part and its CMOS twin hold the same; a programmer's list names both.
const chip_part chip_parts[] = {
    {"2716", 2 * kb, "UV EPROM"},   {"27C16", 2 * kb, "UV EPROM"},    {"2732", 4 * kb, "UV EPROM"},
    {"27C32", 4 * kb, "UV EPROM"},  {"2764", 8 * kb, "UV EPROM"},     {"27C64", 8 * kb, "UV EPROM"},
    {"28C64", 8 * kb, "EEPROM"},    {"27128", 16 * kb, "UV EPROM"},   {"27C128", 16 * kb, "UV EPROM"},
    {"27256", 32 * kb, "UV EPROM"}, {"27C256", 32 * kb, "UV EPROM"},  {"28C256", 32 * kb, "EEPROM"},
    {"27512", 64 * kb, "UV EPROM"}, {"27C512", 64 * kb, "UV EPROM"},  {"27C010", 128 * kb, "UV EPROM"},
    {"29F010", 128 * kb, "flash"},  {"39SF010", 128 * kb, "flash"},   {"27C020", 256 * kb, "UV EPROM"},
    {"39SF020", 256 * kb, "flash"}, {"27C040", 512 * kb, "UV EPROM"}, {"29F040", 512 * kb, "flash"},
    {"39SF040", 512 * kb, "flash"},
};
const int chip_part_count = sizeof chip_parts / sizeof chip_parts[0];

const chip_part* find_chip_part(const char* name)
{
    for (const chip_part& part : chip_parts) {
        if (strcasecmp(part.name, name) == 0) {
            return &part;
        }
    }
    return nullptr;
}
