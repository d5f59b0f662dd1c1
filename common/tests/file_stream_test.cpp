// The file helpers on real files: the length of what is open, and a whole read of a file that
// grew or shrank after its length was taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "file_stream.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

namespace {

TEST(FileStream, LengthLeavesThePositionAlone)
{
    temp_dir dir;
    write_file(dir.file("image.rom"), std::string(1000, 'x'));
    std::FILE* stream = open_input(dir.file("image.rom").c_str());
    ASSERT_NE(stream, nullptr);
    unsigned char header[3];
    ASSERT_EQ(std::fread(header, 1, sizeof header, stream), sizeof header);
    EXPECT_EQ(file_length(stream), 1000);
    EXPECT_EQ(std::ftell(stream), 3);
    EXPECT_EQ(std::fclose(stream), 0);
}

TEST(FileStream, LengthOfAPipeCannotBeTold)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* stream = fdopen(ends[0], "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(file_length(stream), -1);
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(close(ends[1]), 0);
}

// A file that grew (more bytes than counted) or shrank (fewer) after its size was taken.
TEST(FileStream, ReadWholeTellsTheBytesThereUpToTheCount)
{
    const struct {
        long held;
        long capacity;
        long result;
    } cases[] = {
        {100, 100, 100}, {99, 100, 99}, {101, 100, -1}, {0, 100, 0}, {1, 0, -1}, {65520, 65520, 65520},
    };
    const std::string bytes = random_bytes(70000, 3);
    static unsigned char buffer[70000];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        auto held = static_cast<std::size_t>(c.held);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, held, file), held);
        std::rewind(file);
        EXPECT_EQ(read_whole(file, buffer, c.capacity), c.result);
        if (c.result > 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), held), bytes.substr(0, held));
        }
        EXPECT_EQ(std::fclose(file), 0);
    }
}

}  // namespace
