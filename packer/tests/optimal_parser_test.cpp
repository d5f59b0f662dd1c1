// The optimal parse: its size against every parse of small inputs and against a plain
// transcription of larger ones, round trips, never longer than the greedy engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "match_finder.h"
#include "optimal_parser.h"
#include "pack_helpers.h"
#include "run_program.h"
#include "sample_inputs.h"

using namespace glyz;

namespace {

std::string pack_optimal(const std::string& bytes)
{
    return pack_with(compress_optimal, bytes);
}

// Sizes of streams over every parse of an input into the writer's forms: the first token a
// literal, then literals, short matches (2..5 bytes, distance 1..255), long ones (3..9,
// distance 1..8192) and long ones with the extra byte (10..256). A token's size does not
// depend on its distance, so one parse stands for all that differ only in distances.
struct every_parse {
    std::string s;
    std::vector<long> far;           // longest match at each position, by trying every distance
    std::vector<long> near;          // longest match at a distance up to 255, at most 5
    long fewest = LONG_MAX;          // bytes of the shortest stream
    long fewest_by_bits = LONG_MAX;  // the fewest bytes of the parses with the fewest bits
    long fewest_bits = LONG_MAX;

    explicit every_parse(const std::string& input) : s(input), far(input.size()), near(input.size())
    {
        long n = static_cast<long>(s.size());
        for (long i = 1; i < n; ++i) {
            for (long d = 1; d <= i && d <= 8192; ++d) {
                long length = 0;
                while (i + length < n && length < 256 &&
                       s[static_cast<std::size_t>(i + length)] == s[static_cast<std::size_t>(i + length - d)]) {
                    ++length;
                }
                auto at = static_cast<std::size_t>(i);
                far[at] = std::max(far[at], length);
                if (d <= 255) {
                    near[at] = std::max(near[at], std::min(length, 5L));
                }
            }
        }
        if (n == 0) {
            end(0, 0);
        } else {
            walk(1, 1, 1);
        }
    }

    // bits: control bits so far; data: data bytes so far.
    void walk(long i, long bits, long data)
    {
        long n = static_cast<long>(s.size());
        if (i == n) {
            end(bits, data);
            return;
        }
        walk(i + 1, bits + 1, data + 1);
        auto at = static_cast<std::size_t>(i);
        for (long length = 2; length <= near[at]; ++length) {
            walk(i + length, bits + 4, data + 1);
        }
        for (long length = 3; length <= far[at]; ++length) {
            walk(i + length, bits + 2, data + (length <= 9 ? 2 : 3));
        }
    }

    void end(long bits, long data)
    {
        // The end marker: 2 bits, 3 bytes; then every control word begun, 2 bytes each.
        bits += 2;
        data += 3;
        long bytes = data + 2 * (bits / 16 + 1);
        fewest = std::min(fewest, bytes);
        long all_bits = 8 * data + bits;
        if (all_bits < fewest_bits || (all_bits == fewest_bits && bytes < fewest_by_bits)) {
            fewest_bits = all_bits;
            fewest_by_bits = bytes;
        }
    }
};

void expect_optimal(const std::string& input)
{
    every_parse all(input);
    std::string stream = pack_optimal(input);
    ASSERT_EQ(static_cast<long>(stream.size()), all.fewest) << to_hex(input);
    ASSERT_TRUE(unpack_bytes(stream).bytes == input) << to_hex(input);
}

// Every string of `length` letters from the first `letters` of alphabet.
std::vector<std::string> all_strings(std::size_t length, std::size_t letters, const char* alphabet = "abc")
{
    std::vector<std::string> out;
    std::string s(length, alphabet[0]);
    for (;;) {
        out.push_back(s);
        std::size_t i = 0;
        while (i < length && s[i] == alphabet[letters - 1]) {
            s[i++] = alphabet[0];
        }
        if (i == length) {
            return out;
        }
        s[i] = alphabet[std::string(alphabet).find(s[i]) + 1];
    }
}

TEST(OptimalParser, SizeIsTheFewestOverEveryParseOfSmallInputs)
{
    for (std::size_t length = 0; length <= 12; ++length) {
        for (const std::string& s : all_strings(length, 2)) {
            expect_optimal(s);
        }
    }
    for (std::size_t length = 1; length <= 8; ++length) {
        for (const std::string& s : all_strings(length, 3)) {
            expect_optimal(s);
        }
    }
}

TEST(OptimalParser, SizeIsTheFewestWhereControlWordsBreak)
{
    // Longer inputs, where parses put 16 control bits or more: mostly fresh bytes, with
    // short repeats that are cheaper as short or as long matches depending on the word.
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        std::size_t length = 13 + seed % 12;
        unsigned letters = 3 + seed % 6;
        std::string s = random_bytes(length, seed, letters);
        for (char& c : s) {
            c = static_cast<char>('a' + c);
        }
        SCOPED_TRACE(s);
        expect_optimal(s);
    }
}

TEST(OptimalParser, FewestBitsCanCostAWordMore)
{
    // Found by the exhaustive search: every parse with the fewest bits (data bytes x 8 plus
    // control bits) opens one control word more than the shortest stream does.
    const struct {
        std::string input;
        long fewest;
        long by_bits;
    } cases[] = {
        {"bababbaaabab", 12, 13},
        {"bbbbbbaaabaa", 11, 12},
        {"acacbaccbcaacbbbcc", 18, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        every_parse all(c.input);
        EXPECT_EQ(all.fewest, c.fewest);
        EXPECT_EQ(all.fewest_by_bits, c.by_bits);
        EXPECT_EQ(static_cast<long>(pack_optimal(c.input).size()), c.fewest);
    }
}

// The fewest bytes by a plain transcription: the longest matches by trying every distance,
// then the cost of every state (position, control bits in the open word) from the end back,
// over every token at every length.
long plain_fewest_bytes(const std::string& input)
{
    long n = static_cast<long>(input.size());
    if (n == 0) {
        return 5;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(input.data());
    std::vector<long> far(static_cast<std::size_t>(n)), near(static_cast<std::size_t>(n));
    for (long i = 1; i < n; ++i) {
        long limit = std::min(256L, n - i);
        auto at = static_cast<std::size_t>(i);
        for (long d = 1; d <= std::min(i, 8192L) && far[at] < limit; ++d) {
            long length = 0;
            while (length < limit && s[i + length] == s[i + length - d]) {
                ++length;
            }
            far[at] = std::max(far[at], length);
            if (d <= 255) {
                near[at] = std::max(near[at], std::min(length, 5L));
            }
        }
        if (far[at] >= limit && near[at] < std::min(limit, 5L)) {
            // Stopped early: the near length still by every near distance.
            for (long d = 1; d <= std::min(i, 255L); ++d) {
                long length = 0;
                while (length < std::min(limit, 5L) && s[i + length] == s[i + length - d]) {
                    ++length;
                }
                near[at] = std::max(near[at], length);
            }
        }
    }
    std::vector<long> cost(static_cast<std::size_t>((n + 1) * 16));
    auto at = [&](long i, long k) -> long& { return cost[static_cast<std::size_t>(i * 16 + k)]; };
    for (long k = 0; k < 16; ++k) {
        at(n, k) = 3 + 2 * ((k + 2) / 16) + 2;  // the end marker and the last control word
    }
    for (long i = n - 1; i >= 1; --i) {
        for (long k = 0; k < 16; ++k) {
            auto token = [&](long bits, long data, long length) {
                return data + 2 * ((k + bits) / 16) + at(i + length, (k + bits) % 16);
            };
            long best = token(1, 1, 1);
            for (long length = 2; length <= near[static_cast<std::size_t>(i)]; ++length) {
                best = std::min(best, token(4, 1, length));
            }
            for (long length = 3; length <= far[static_cast<std::size_t>(i)]; ++length) {
                best = std::min(best, token(2, length <= 9 ? 2 : 3, length));
            }
            at(i, k) = best;
        }
    }
    return 1 + at(1, 1);
}

TEST(OptimalParser, SizeIsTheFewestOfThePlainTranscription)
{
    struct shaped {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"random", random_bytes(9000, 1)},
        {"two letters", random_bytes(9000, 2, 2)},
        {"four letters", random_bytes(9000, 3, 4)},
        {"runs up to 20", random_runs(9000, 4, 20, 3)},
        {"runs up to 300", random_runs(9000, 5, 300, 2)},
        {"near repeats", near_repeats(9000, 6)},
        {"every other byte", every_other_same(9000, 7)},
        {"zero runs", zero_runs(9000)},
        {"period 7", periodic(9000, 7, 8)},
        {"period 300", periodic(9000, 300, 9)},
        {"runs up to 8", random_runs(9000, 10, 8, 2)},
        {"runs up to 40", random_runs(9000, 11, 40, 2)},
        {"long runs, one ending",
         [] {
             std::string bytes;
             for (std::uint32_t seed = 1; bytes.size() < 9000; ++seed) {
                 bytes += std::string(16 + static_cast<unsigned char>(random_bytes(1, seed)[0]) % 64U, 'a') + "b";
             }
             return bytes;
         }()},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        std::string stream = pack_optimal(input.bytes);
        EXPECT_EQ(static_cast<long>(stream.size()), plain_fewest_bytes(input.bytes));
        EXPECT_TRUE(unpack_bytes(stream).bytes == input.bytes);
    }
}

// An 8x16 font of the usual build: blank rows above and below, the rows between drawn
// from a few patterns, so glyphs share rows and whole parts as a real font does.
std::string glyph_like_font(std::uint32_t seed)
{
    std::string rows = random_bytes(24, seed);
    std::string font;
    for (int glyph = 0; glyph < 256; ++glyph) {
        std::string picks = random_bytes(10, seed + static_cast<std::uint32_t>(glyph) + 1, 24);
        font += std::string(2, '\0');
        for (char pick : picks) {
            font += rows[static_cast<unsigned char>(pick)];
        }
        font += std::string(4, '\0');
    }
    return font;
}

std::vector<shaped_input> shaped_inputs()
{
    std::vector<shaped_input> inputs;
    for (std::size_t n : {1U, 2U, 3U, 255U, 256U, 257U, 16385U, 24577U}) {
        inputs.push_back({"random " + std::to_string(n), random_bytes(n, static_cast<std::uint32_t>(n))});
    }
    for (std::size_t period : {2U, 7U, 255U, 256U, 8191U, 8192U, 8193U}) {
        inputs.push_back({"period " + std::to_string(period), periodic(26000, period, 7)});
    }
    inputs.push_back({"no repeats", matchless(30000)});
    inputs.push_back({"glyph-like font", glyph_like_font(1)});
    std::string fonts;
    for (std::uint32_t seed = 1; fonts.size() < 65520; ++seed) {
        fonts += glyph_like_font(seed % 3 + 1);
    }
    inputs.push_back({"65520 glyph-like fonts", fonts.substr(0, 65520)});
    append_shared_shapes(inputs, read_file(GLYZ_SAMPLE_FONT));
    return inputs;
}

TEST(OptimalParser, NeverLongerThanGlyzAndUnpacksToItsInput)
{
    std::vector<shaped_input> inputs = shaped_inputs();
    std::vector<std::string> streams;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        std::string stream = pack_optimal(input.bytes);
        EXPECT_LE(stream.size(), pack(input.bytes).size());
        unpacked back = unpack_bytes(stream);
        EXPECT_EQ(back.result.fault, unpack_fault::none);
        EXPECT_TRUE(back.bytes == input.bytes);
        streams.push_back(stream);
    }
    // Packing again, in the other order, gives the same streams: nothing of a run stays.
    for (std::size_t i = inputs.size(); i-- > 0;) {
        SCOPED_TRACE(inputs[i].name);
        EXPECT_TRUE(pack_optimal(inputs[i].bytes) == streams[i]);
    }
}

// GLYZOPT promises the same stream on every run: these are pinned byte for byte, most of
// them shorter than GLYZ's for the same input.
TEST(OptimalParser, PinnedStreams)
{
    const struct {
        const char* input;
        const char* stream;
        const char* greedy;  // GLYZ's, for comparison
    } cases[] = {
        {"", "02 00 01 00 00", "02 00 01 00 00"},
        {"aaaa", "51 00 61 FF 01 00 00", "51 00 61 FF 01 00 00"},
        {"abcabcabc", "57 00 61 62 63 FD FC 01 00 00", "57 00 61 62 63 FD FC 01 00 00"},
        // Shorter than GLYZ's by one or two bytes.
        {"aabbaaaaaaba", "9F 41 61 61 62 62 61 FF F9 01 00 00", "0F 04 61 61 62 62 FC FF 02 00 F9 01 00 00"},
        {"bababbaaba", "0B 28 62 61 FE F9 FD FA 01 00 00", "23 A0 62 61 FE FD FA 00 00 01 00 00"},
        {"bbacbccaccac", "FF 24 62 62 61 63 62 63 63 61 FD 01 00 00",
         "7F 40 62 62 61 63 62 63 63 FB FD 01 00 01 00 00"},
        // Two short matches of 5 where GLYZ puts one extended match of 10: a data byte fewer.
        {"abcdefghijklmnoabcdefghij", "FF 7F 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 66 01 F1 F1 01 00 00",
         "FF 7F 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 05 00 F1 F8 09 01 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string stream = pack_optimal(c.input);
        EXPECT_EQ(to_hex(stream), c.stream);
        EXPECT_EQ(to_hex(pack(c.input)), c.greedy);
        EXPECT_EQ(unpack_bytes(stream).bytes, c.input);
    }
}

TEST(OptimalParser, FailedWriteReturnsMinusOne)
{
    EXPECT_EQ(pack_into_full_device(compress_optimal, random_bytes(5000, 2)), -1);
}

}  // namespace
