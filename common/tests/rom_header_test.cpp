// The header's fields as decoded from the bytes a ROM tool read, and the test that they open
// an option ROM.
#include <gtest/gtest.h>

#include <string>

#include "rom_header.h"

namespace {

struct header_case {
    const char* what;
    std::string bytes;  // what was read: the file or the source may end early
    long signature;
    long block_count;
    bool is_header;
};

const header_case header_cases[] = {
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
};

TEST(RomHeader, DecodedFieldsAndTheirTest)
{
    for (const auto& c : header_cases) {
        SCOPED_TRACE(c.what);
        rom_header_fields header =
            decode_rom_header(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(header.signature, c.signature);
        EXPECT_EQ(header.block_count, c.block_count);
        EXPECT_EQ(is_option_rom_header(header), c.is_header);
    }
}

}  // namespace
