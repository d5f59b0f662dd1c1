// The 8086 unpack routines run in the emulator and compared with the library's reader:
// the unpacked bytes, the final SI and DI, DF, and that nothing else in memory changed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "match_finder.h"
#include "optimal_parser.h"
#include "pack_helpers.h"
#include "worked_streams.h"
#include "x86_machine.h"

namespace {

struct routine {
    const char* name;
    const char* path;
};

const routine routines[] = {
    {"small", GLYZ_UNPACK_SMALL_BIN},
};

std::string code_of(const routine& r)
{
    return read_routine(r.path);
}

// Runs the routine on a well-formed stream and checks it against the library's reader.
void expect_same_as_reader(const routine& r, const std::string& stream, std::uint16_t si, std::uint16_t di,
                           const std::string& what)
{
    const unpacked expected = unpack_bytes(stream);
    ASSERT_EQ(expected.result.fault, unpack_fault::none) << what;
    const routine_run run = run_routine(code_of(r), stream, si, di);
    ASSERT_TRUE(run.returned) << what;
    EXPECT_TRUE(run.direction_clear) << what;
    EXPECT_TRUE(run.only_output_written) << what;
    EXPECT_EQ(run.si, static_cast<std::uint16_t>(si + stream.size())) << what;
    EXPECT_EQ(run.di, static_cast<std::uint16_t>(di + expected.bytes.size())) << what;
    EXPECT_TRUE(run.output == expected.bytes)
        << what << ": " << run.output.size() << " bytes unpacked, " << expected.bytes.size() << " expected";
}

class unpack_routine : public testing::TestWithParam<routine> {};

TEST_P(unpack_routine, worked_streams_unpack_as_the_reader_reads_them)
{
    ASSERT_FALSE(code_of(GetParam()).empty());
    for (const worked_stream& w : worked_streams) {
        expect_same_as_reader(GetParam(), w.stream, 0, 0, w.what);
    }
}

std::string sample_font()
{
    return read_routine(GLYZ_SAMPLE_FONT);
}

// The inputs both packers are checked on, packed by both, at the three places a BIOS may
// put the output: offset 0, an odd offset, and the end of the segment.
TEST_P(unpack_routine, shared_shapes_by_both_packers_unpack_as_the_reader_reads_them)
{
    std::vector<shaped_input> inputs;
    append_shared_shapes(inputs, sample_font());
    for (const shaped_input& input : inputs) {
        for (auto engine : {compress, compress_optimal}) {
            const std::string stream = pack_with(engine, input.bytes);
            if (stream.size() > 0xFFFF - 0x10) {
                continue;  // cannot lie in one segment with the routine's SI
            }
            const auto end_di = static_cast<std::uint16_t>(0x10000 - input.bytes.size());
            for (const std::uint16_t di : {std::uint16_t{0}, std::uint16_t{0x0333}, end_di}) {
                expect_same_as_reader(GetParam(), stream, 0x0010, di, input.name);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(routines, unpack_routine, testing::ValuesIn(routines),
                         [](const testing::TestParamInfo<routine>& p) { return std::string(p.param.name); });

}  // namespace
