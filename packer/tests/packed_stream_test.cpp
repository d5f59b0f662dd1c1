// The stream byte for byte: worked inputs and the streams they pack to, the group writer's
// edges, and the reader on the same streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pack_helpers.h"
#include "packed_stream.h"

namespace {

std::string repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

struct worked_stream {
    const char* what;
    std::string input;
    std::string stream;
};

const worked_stream worked_streams[] = {
    {"one byte: literal and end marker", "a", hex("05 00 61 01 00 00")},
    {"aaaa: literal, short match 3 at distance 1", "aaaa", hex("51 00 61 FF 01 00 00")},
    {"abcabcabc: long match 6 at distance 3", "abcabcabc", hex("57 00 61 62 63 FD FC 01 00 00")},
    {"ababab: short match 4 at distance 2", "ababab", hex("93 00 61 62 FE 01 00 00")},
    {"run of 3: short match 2", repeat('a', 3), hex("41 00 61 FF 01 00 00")},
    {"run of 6: short match 5", repeat('a', 6), hex("59 00 61 FF 01 00 00")},
    {"run of 7: long match 6", repeat('a', 7), hex("15 00 61 FF FC 01 00 00")},
    {"run of 10: long match 9", repeat('a', 10), hex("15 00 61 FF FF 01 00 00")},
    {"run of 11: extended length 10", repeat('a', 11), hex("15 00 61 FF F8 09 01 00 00")},
    {"run of 257: extended length 256", repeat('a', 257), hex("15 00 61 FF F8 FF 01 00 00")},
    {"run of 258: literal after the longest match", repeat('a', 258), hex("2D 00 61 FF F8 FF 61 01 00 00")},
    {"run of 259: short match 2 after the longest match", repeat('a', 259),
     hex("05 01 61 FF F8 FF FF 01 00 00")},
    {"end marker's second bit fills the word: extra word 0000", "abcdefghijklmn",
     hex("FF BF") + "abcdefghijklmn" + hex("00 00 01 00 00")},
    {"end marker's first bit fills the word", "abcdefghijklmno",
     hex("FF 7F") + "abcdefghijklmno" + hex("01 00 01 00 00")},
    {"match split across two words: its bytes follow the second word", "abcdefghijklmnoabcdefghij",
     hex("FF 7F") + "abcdefghijklmno" + hex("05 00 F1 F8 09 01 00 00")},
};

TEST(PackedStream, WorkedInputsPackToTheirStreamsAndBack)
{
    for (const auto& w : worked_streams) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(to_hex(pack(w.input)), to_hex(w.stream));
        unpacked back = unpack_bytes(w.stream);
        EXPECT_EQ(back.result.fault, unpack_fault::none);
        EXPECT_EQ(back.bytes, w.input);
    }
}

TEST(PackedStream, MatchAtDistance8192StoresOffsetE000)
{
    // 8192 bytes of noise, then its first three bytes again at distance 8192.
    std::string input;
    unsigned state = 12345;
    for (int i = 0; i < 8192; ++i) {
        state = state * 1103515245U + 12345U;
        input += static_cast<char>(state >> 24);
    }
    input += input.substr(0, 3);
    std::string stream = pack(input);
    // The match is the last token: lo 00, hi 00 | (3 - 2), then the end marker.
    ASSERT_GE(stream.size(), 5U);
    EXPECT_EQ(to_hex(stream.substr(stream.size() - 5)), "00 01 01 00 00");
    EXPECT_EQ(unpack_bytes(stream).bytes, input);
}

// Puts tokens straight into the group writer, counting bytes as they reach the output.
class GroupWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        reset();
    }
    void TearDown() override { std::fclose(out); }
    std::FILE* out = nullptr;
};

TEST_F(GroupWriter, LargestGroupHoldsTwentyFiveDataBytes)
{
    // Fourteen literals, then an extended match whose second bit is bit 15: its three bytes
    // open the next group, followed by seven extended matches and a literal.
    for (int i = 0; i < 14; ++i) {
        ASSERT_EQ(put_literal(out, 'x'), 0);
    }
    ASSERT_EQ(put_match(out, 100, 1), 0);
    EXPECT_EQ(total(), 2 + 14);
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(put_match(out, 100, 1), 0);
    }
    ASSERT_EQ(put_literal(out, 'y'), 0);
    EXPECT_EQ(total(), 16);
    ASSERT_EQ(put_literal(out, 'z'), 0);  // bit 15: the group goes out, one write of 27 bytes
    EXPECT_EQ(total(), 16 + 27);
    ASSERT_EQ(put_end_marker(out), 0);
    ASSERT_EQ(finish(out), 0);
    EXPECT_EQ(total(), 16 + 27 + 2 + 1 + 3);
}

TEST_F(GroupWriter, ShortWriteFailsAndIsNotCounted)
{
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(put_literal(full, 'x'), 0);
    }
    EXPECT_EQ(put_bit(full, 1), -1);
    EXPECT_EQ(total(), 0);
    EXPECT_EQ(finish(full), -1);
    EXPECT_EQ(total(), 0);
    std::fclose(full);
}

TEST_F(GroupWriter, EitherFormAtANearDistance)
{
    // aaaa as a literal and a match of 3 at distance 1, once in each form.
    struct form_case {
        int (*put)(std::FILE*, long, long);
        const char* stream;
    } cases[] = {
        {put_short_match, "51 00 61 FF 01 00 00"},      // bits 1, 0 0 0 1, end 0 1
        {put_long_match, "15 00 61 FF F9 01 00 00"},    // bits 1, 0 1, end 0 1; hi F8 | 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        reset();
        ASSERT_EQ(put_literal(f, 'a'), 0);
        ASSERT_EQ(c.put(f, 3, 1), 0);
        ASSERT_EQ(put_end_marker(f), 0);
        ASSERT_EQ(finish(f), 0);
        std::rewind(f);
        char bytes[16];
        std::string stream(bytes, std::fread(bytes, 1, sizeof bytes, f));
        std::fclose(f);
        EXPECT_EQ(to_hex(stream), c.stream);
        EXPECT_EQ(unpack_bytes(stream).bytes, "aaaa");
    }
}

TEST_F(GroupWriter, FinishWithNoBitsWritesWordZero)
{
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(put_literal(out, 'x'), 0);
    }
    ASSERT_EQ(finish(out), 0);
    EXPECT_EQ(total(), 2 + 15 + 2 + 1);
}

} // namespace
