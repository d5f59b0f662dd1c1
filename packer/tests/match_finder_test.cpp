// The match search and token choice: edge cases by their tokens, a differential test against
// the plain transcription, round trips.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "match_finder.h"
#include "pack_helpers.h"
#include "reference_packer.h"
#include "run_program.h"
#include "sample_inputs.h"

using namespace glyz;

namespace {

struct token_case {
    const char* what;
    std::string input;
    const char* tokens;
};

std::string x_filler_x(const char* x, std::size_t filler)
{
    // The filler never holds the bytes 1..3 and repeats no byte pair.
    return x + matchless(filler, 16) + x;
}

TEST(MatchFinder, TokensChosenAtTheEdges)
{
    const std::string window_filler = matchless(8189, 16);
    const token_case cases[] = {
        {"a match of length 1 is never coded", "aa", "L2"},
        {"the last byte is a literal", "ababb", "L2 M2@2 L1"},
        {"equal lengths: the nearer candidate wins", "abcXabcYabc", "L4 M3@4 L1 M3@4"},
        {"repetition at distance 8192 is found", "\x01\x02\x03" + window_filler + "\x01\x02\x03", "L8192 M3@8192"},
        {"repetition at distance 8193 is not", "\x01\x02\x03" + window_filler + "\x05\x01\x02\x03", "L8196"},
        {"length 2 at distance 255: short match", x_filler_x("\x01\x02", 253), "L255 M2@255"},
        {"length 2 at distance 256: literals", x_filler_x("\x01\x02", 254), "L258"},
        {"length 3 at distance 255: short match", x_filler_x("\x01\x02\x03", 252), "L255 M3@255"},
        {"length 3 at distance 256: long match", x_filler_x("\x01\x02\x03", 253), "L256 M3@256"},
        {"near length 6..9: long form",
         "abcdefghi"
         "abcdefghi",
         "L9 M9@9"},
        {"a longer far match beats a nearer short one",
         "\x01\x02\x03\x04" + matchless(300, 16) + "\x01\x02" + matchless(100, 200) + "\x01\x02\x03\x04",
         "L406 M4@406"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string stream = pack(c.input);
        EXPECT_EQ(token_summary(stream), c.tokens);
        EXPECT_EQ(unpack_bytes(stream).bytes, c.input);
    }
}

std::vector<shaped_input> shaped_inputs()
{
    std::vector<shaped_input> inputs;
    for (std::size_t n : {1U, 2U, 3U, 255U, 256U, 257U, 16384U, 16385U, 16386U, 16387U, 24577U}) {
        inputs.push_back({"random " + std::to_string(n), random_bytes(n, static_cast<std::uint32_t>(n))});
    }
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        inputs.push_back({"near repeats " + std::to_string(seed), near_repeats(33000, seed)});
    }
    for (std::size_t period : {1U, 2U, 7U, 255U, 256U, 300U, 8191U, 8192U, 8193U}) {
        inputs.push_back({"period " + std::to_string(period), periodic(26000, period, 7)});
    }
    inputs.push_back({"every other byte same", every_other_same(20000, 3)});
    inputs.push_back({"zero runs", zero_runs(20000)});
    append_shared_shapes(inputs, read_file(GLYZ_SAMPLE_FONT));
    return inputs;
}

TEST(MatchFinder, SameStreamAsThePlainSearch)
{
    ASSERT_EQ(read_file(GLYZ_SAMPLE_FONT).size(), 4096U);
    for (const auto& input : shaped_inputs()) {
        SCOPED_TRACE(input.name);
        std::string fast = pack(input.bytes);
        ASSERT_EQ(fast, pack_with(reference_compress, input.bytes));
        unpacked back = unpack_bytes(fast);
        EXPECT_EQ(back.result.fault, unpack_fault::none);
        EXPECT_TRUE(back.bytes == input.bytes);
    }
}

TEST(MatchFinder, SameStreamAsThePlainSearchOnManySmallInputs)
{
    // Short mixes of runs, repeats and noise, where runs meet the limit and the window start.
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        std::string input;
        std::string parts = random_bytes(1 + seed % 7, seed, 4);
        for (char part : parts) {
            auto n = 1 + static_cast<unsigned char>(random_bytes(1, seed + static_cast<unsigned char>(part))[0]) % 200U;
            switch (part) {
            case 0: input += random_runs(n, seed, 1 + seed % 300, 2); break;
            case 1: input += near_repeats(n, seed); break;
            case 2: input += random_bytes(n, seed, 1 + seed % 3); break;
            default: input += periodic(n, 1 + seed % 5, seed); break;
            }
        }
        SCOPED_TRACE(seed);
        ASSERT_EQ(pack(input), pack_with(reference_compress, input));
    }
}

TEST(MatchFinder, EmptyInputGivesTheEndMarkerAlone)
{
    EXPECT_EQ(to_hex(pack("")), "02 00 01 00 00");
    EXPECT_EQ(unpack_bytes(pack("")).bytes, "");
}

TEST(MatchFinder, RunsAroundTheLongestMatch)
{
    EXPECT_EQ(token_summary(pack(std::string(258, 'a'))), "L1 M256@1 L1");
    EXPECT_EQ(token_summary(pack(std::string(259, 'a'))), "L1 M256@1 M2@1");
}

TEST(MatchFinder, FailedWriteReturnsMinusOne)
{
    EXPECT_EQ(pack_into_full_device(compress, random_bytes(5000, 2)), -1);
}

}  // namespace
