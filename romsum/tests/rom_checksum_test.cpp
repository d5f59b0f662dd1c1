// The steps on their own streams: the header as read and tested, and the failures of reading
// and writing that a whole run cannot easily provoke.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "option_rom.h"
#include "rom_checksum.h"
#include "rom_images.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

class stream_file : public ::testing::Test {
protected:
    // The bytes written to a fresh file, opened again in the given mode.
    std::FILE* open_with(const std::string& bytes, const char* mode)
    {
        write_file(path, bytes);
        std::FILE* stream = std::fopen(path.c_str(), mode);
        EXPECT_NE(stream, nullptr);
        return stream;
    }

    temp_dir dir;
    std::string path = dir.file("image.rom");
};

TEST_F(stream_file, HeaderFieldsAndTheirTest)
{
    for (const auto& c : rom_header_cases()) {
        SCOPED_TRACE(c.what);
        std::FILE* stream = open_with(c.bytes, "rb");
        rom_header_fields header = read_rom_header(stream);
        EXPECT_EQ(std::fclose(stream), 0);
        EXPECT_EQ(header.signature, c.signature);
        EXPECT_EQ(header.block_count, c.block_count);
        EXPECT_EQ(is_option_rom_header(header), c.is_header);
    }
}

TEST_F(stream_file, SumFailsWhenTheImageRunsPastTheEndOfTheFile)
{
    std::string image = std::string("\x55\xAA\x01", 3) + std::string(507, '\0');
    std::FILE* stream = open_with(image, "rb");
    EXPECT_FALSE(sum_image(stream, 512).read_ok);
    EXPECT_EQ(std::fclose(stream), 0);

    // One byte more is exactly enough: the last byte of the image is not read.
    stream = open_with(image + '\0', "rb");
    image_sum full = sum_image(stream, 512);
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_TRUE(full.read_ok);
    EXPECT_EQ(full.sum, 0x00);
}

TEST_F(stream_file, SumFailsWhenTheStreamCannotBeRead)
{
    std::FILE* stream = open_with(std::string(512, '\0'), "ab");
    EXPECT_FALSE(sum_image(stream, 512).read_ok);
    EXPECT_EQ(std::fclose(stream), 0);
}

TEST_F(stream_file, FailedWriteIsReportedAndLeavesTheFileAsItWas)
{
    std::string image = std::string(511, '\x11') + '\x22';
    std::FILE* stream = open_with(image, "rb");
    EXPECT_EQ(write_correction(stream, 512, 0x33), -1);
    EXPECT_EQ(read_file(path), image);
}

TEST_F(stream_file, CorrectionGoesOverTheLastByteOfTheImageOnly)
{
    std::string image = std::string(511, '\x11') + '\x22';
    std::FILE* stream = open_with(image, "rb+");
    EXPECT_EQ(write_correction(stream, 512, 0x33), 0);
    EXPECT_EQ(read_file(path), std::string(511, '\x11') + '\x33');

    // A file that grew after its length was checked: the byte still goes where the sum ended.
    stream = open_with(image + "grown", "rb+");
    EXPECT_EQ(write_correction(stream, 512, 0x44), 0);
    EXPECT_EQ(read_file(path), std::string(511, '\x11') + '\x44' + "grown");
}

}  // namespace
