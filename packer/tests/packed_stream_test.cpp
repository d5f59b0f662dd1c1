// The stream byte for byte: worked inputs and the streams they pack to, the group writer's
// edges, and the reader on the same streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pack_helpers.h"
#include "match_finder.h"
#include "optimal_parser.h"
#include "packed_stream.h"
#include "sample_inputs.h"
#include "worked_streams.h"

using namespace glyz;

namespace {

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
        start(w, file_sink(out));
    }
    void TearDown() override { EXPECT_EQ(std::fclose(out), 0); }
    std::string written()
    {
        EXPECT_EQ(std::fflush(out), 0);
        std::rewind(out);
        char bytes[64];
        return {bytes, std::fread(bytes, 1, sizeof bytes, out)};
    }
    std::FILE* out = nullptr;
    group_writer w{};
};

TEST_F(GroupWriter, LargestGroupHoldsTwentyFiveDataBytes)
{
    // Fourteen literals, then an extended match whose second bit is bit 15: its three bytes
    // open the next group, followed by seven extended matches and a literal.
    for (int i = 0; i < 14; ++i) {
        put_literal(w, 'x');
    }
    put_match(w, 100, 1);
    EXPECT_EQ(total(w), 2 + 14);
    for (int i = 0; i < 7; ++i) {
        put_match(w, 100, 1);
    }
    put_literal(w, 'y');
    EXPECT_EQ(total(w), 16);
    EXPECT_EQ(w.data_count, group_data_bytes);
    put_literal(w, 'z');  // bit 15: the group goes out, one write of 27 bytes
    EXPECT_EQ(total(w), 16 + 27);
    put_end_marker(w);
    ASSERT_EQ(finish(w), 0);
    EXPECT_EQ(total(w), 16 + 27 + 2 + 1 + 3);
}
// The record that goes out in one write holds the largest group and no more.
static_assert(sizeof(group_writer::group) == 2 + 25);

TEST_F(GroupWriter, FirstFailureIsKeptAndNothingMoreIsWritten)
{
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(std::setvbuf(full, nullptr, _IONBF, 0), 0);
    start(w, file_sink(full));
    for (int i = 0; i < 15; ++i) {
        put_literal(w, 'x');
    }
    EXPECT_FALSE(write_failed(w));
    put_bit(w, 1);  // the first group: refused
    EXPECT_TRUE(write_failed(w));
    EXPECT_EQ(total(w), 0);
    // Later groups are not tried; the buffer keeps no more than one group's bytes.
    for (int i = 0; i < 1000; ++i) {
        put_match(w, 100, 1);
    }
    EXPECT_EQ(finish(w), -1);
    EXPECT_EQ(total(w), 0);
    static_cast<void>(std::fclose(full));  // the device refuses a write; nothing is held

    // A new run starts clean.
    start(w, file_sink(out));
    put_literal(w, 'a');
    put_end_marker(w);
    EXPECT_EQ(finish(w), 0);
    EXPECT_EQ(to_hex(written()), "05 00 61 01 00 00");
}

// Each form as put after the literal 'a' at the right distance: the stream, and what it
// unpacks to. Lengths and distances at the ends of what each helper allows.
TEST_F(GroupWriter, EveryFormAtItsEdges)
{
    const std::string noise = matchless(320, 16);  // 20 whole control words: the token opens the 21st
    const struct {
        const char* what;
        void (*put)(group_writer&, long, long);
        std::string before;  // literals first
        long length;
        long distance;
        const char* tail;  // the stream's last bytes: the token's data and the end marker
    } cases[] = {
        {"short 3 at 1", put_short_match, "a", 3, 1, "FF 01 00 00"},
        {"long 3 at 1", put_long_match, "a", 3, 1, "FF F9 01 00 00"},
        {"match 2 at 1: short", put_match, "a", 2, 1, "FF 01 00 00"},
        {"match 5 at 255: short", put_match, noise, 5, 255, "01 01 00 00"},
        {"match 6 at 255: long", put_match, noise, 6, 255, "01 FC 01 00 00"},
        {"match 3 at 256: long", put_match, noise, 3, 256, "00 F9 01 00 00"},
        {"match 9 at 1: long", put_match, "a", 9, 1, "FF FF 01 00 00"},
        {"match 10 at 1: extended", put_match, "a", 10, 1, "FF F8 09 01 00 00"},
        {"match 256 at 1: extended", put_match, "a", 256, 1, "FF F8 FF 01 00 00"},
        // Length 2 beyond the short form's reach has no long code: the extra byte says 2.
        {"match 2 at 300: extended", put_match, noise, 2, 300, "D4 F0 01 01 00 00"},
        {"long 2 at 300: extended", put_long_match, noise, 2, 300, "D4 F0 01 01 00 00"},
        {"extended 2 at 1", put_extended_match, "a", 2, 1, "FF F8 01 01 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        start(w, file_sink(f));
        for (char b : c.before) {
            put_literal(w, static_cast<unsigned char>(b));
        }
        c.put(w, c.length, c.distance);
        put_end_marker(w);
        ASSERT_EQ(finish(w), 0);
        std::rewind(f);
        std::string stream(1000, '\0');
        stream.resize(std::fread(stream.data(), 1, stream.size(), f));
        EXPECT_EQ(std::fclose(f), 0);
        std::string tail = hex(c.tail);
        ASSERT_GE(stream.size(), tail.size());
        EXPECT_EQ(to_hex(stream.substr(stream.size() - tail.size())), to_hex(tail));
        unpacked back = unpack_bytes(stream);
        EXPECT_EQ(back.result.fault, unpack_fault::none);
        std::string expected = c.before;
        for (long i = 0; i < c.length; ++i) {
            expected += expected[expected.size() - static_cast<std::size_t>(c.distance)];
        }
        EXPECT_EQ(back.bytes, expected);
    }
}

TEST_F(GroupWriter, FinishWithNoBitsWritesWordZero)
{
    for (int i = 0; i < 16; ++i) {
        put_literal(w, 'x');
    }
    ASSERT_EQ(finish(w), 0);
    EXPECT_EQ(total(w), 2 + 15 + 2 + 1);
}

TEST_F(GroupWriter, MemoryHoldsWhatFitsAndRefusesTheGroupThatDoesNot)
{
    // 15 literals and the end marker: one full group of 2 + 15 bytes, then the word 0001h and
    // the marker's 3 bytes.
    for (long room : {22L, 21L, 16L, 0L}) {
        SCOPED_TRACE(room);
        unsigned char memory[22] = {};
        start(w, memory_sink(memory, room));
        for (int i = 0; i < 15; ++i) {
            put_literal(w, 'x');
        }
        put_end_marker(w);
        int finished = finish(w);
        EXPECT_EQ(finished, room >= 22 ? 0 : -1);
        EXPECT_EQ(total(w), room >= 22 ? 22 : room >= 17 ? 17 : 0);
        EXPECT_EQ(memory[17], room >= 22 ? 0x01 : 0) << "nothing of a refused group goes in";
    }
}

TEST(PackingEngines, TwoRunsSideBySideAndIntoMemory)
{
    // Two writers at once keep apart; a stream in memory equals the stream in a file.
    group_writer first{};
    group_writer second{};
    unsigned char a[16];
    unsigned char b[16];
    start(first, memory_sink(a, sizeof a));
    start(second, memory_sink(b, sizeof b));
    put_literal(first, 'a');
    put_literal(second, 'b');
    put_match(first, 3, 1);
    put_end_marker(second);
    put_end_marker(first);
    ASSERT_EQ(finish(first), 0);
    ASSERT_EQ(finish(second), 0);
    EXPECT_EQ(to_hex({reinterpret_cast<char*>(a), static_cast<std::size_t>(total(first))}), "51 00 61 FF 01 00 00");
    EXPECT_EQ(to_hex({reinterpret_cast<char*>(b), static_cast<std::size_t>(total(second))}), "05 00 62 01 00 00");

    const std::string font = matchless(4096, 7) + std::string(300, 'q');
    for (packing_engine engine : {packing_engine{compress}, packing_engine{compress_optimal}}) {
        packed_in_memory in_memory = pack_into_memory(engine, font, 2 * 4396);
        EXPECT_EQ(in_memory.stream, pack_with(engine, font));
        EXPECT_EQ(pack_into_memory(engine, font, in_memory.result - 1).result, pack_sink_full) << "one byte short";
    }
}

// packed_bound holds for every engine and shape, and is tight: input without a repeated pair
// of bytes is all literals, the stream the bound is made for.
TEST(PackingEngines, NoStreamIsLongerThanPackedBound)
{
    struct bound_case {
        const char* what;
        std::string input;
        bool all_literals;
    } cases[] = {
        {"empty", "", true},
        {"one byte", "a", true},
        {"14 bytes, the word full with the end marker", matchless(14), true},
        {"15 bytes", matchless(15), true},
        {"no repeats, 65520 bytes", matchless(max_input_bytes), true},
        {"random, 65520 bytes", random_bytes(max_input_bytes, 3), false},
        {"one value, 65520 bytes", std::string(max_input_bytes, 'z'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        long bound = packed_bound(static_cast<long>(c.input.size()));
        for (packing_engine engine : {packing_engine{compress}, packing_engine{compress_optimal}}) {
            packed_in_memory packed = pack_into_memory(engine, c.input, bound);
            ASSERT_GE(packed.result, 0);
            EXPECT_LE(packed.result, bound);
            if (c.all_literals) {
                EXPECT_GE(packed.result, bound - 2);
            }
        }
    }
}

TEST(PackingEngines, RefuseMoreThanTheFormatCarries)
{
    // The reader stops at 65520 unpacked bytes: a longer input is refused before any write.
    const std::string longest(max_input_bytes, 'a');
    for (packing_engine engine : {packing_engine{compress}, packing_engine{compress_optimal}}) {
        EXPECT_EQ(unpack_bytes(pack_with(engine, longest)).bytes, longest);
        packed_in_memory refused = pack_into_memory(engine, longest + "a", 1000);
        EXPECT_EQ(refused.result, pack_input_too_long);
        EXPECT_EQ(pack_with(engine, longest + "a"), "<failed>");
    }
}

}  // namespace

// The reader on malformed streams: the first fault in reading order, where it shows, and
// how many bytes were unpacked before it.
struct malformed_stream {
    const char* what;
    std::string stream;
    unpack_fault fault;
    long offset;
    long unpacked_bytes;
};

// The faulty token is the last before the end marker, whose three bytes follow its own.
malformed_stream last_token_faulty(const char* what, const std::string& stream, unpack_fault fault, long unpacked_bytes)
{
    return {what, stream, fault, static_cast<long>(stream.size()) - 4, unpacked_bytes};
}

TEST(Reader, StopsAtTheFirstFault)
{
    using enum unpack_fault;
    const std::string fourteen = hex("FF BF") + "abcdefghijklmn";  // its end marker fills the word
    const malformed_stream cases[] = {
        {"empty file", "", truncated, 0, 0},
        {"half a control word", hex("05"), truncated, 1, 0},
        {"a literal without its byte", hex("05 00"), truncated, 2, 0},
        {"a long match without hi", hex("05 00 61 FF"), truncated, 4, 1},
        {"an extended match without c", hex("05 00 61 FF F8"), truncated, 5, 1},
        {"the end marker without its last byte", hex("05 00 61 01 00"), truncated, 5, 1},
        {"the end marker's extra word missing", fourteen, truncated, 16, 14},
        {"the end marker's extra word left out", fourteen + hex("01 00 00"), truncated, 19, 14},
        {"the word after a 16th bit, before the token's byte", hex("FF FF") + "abcdefghijklmno" + hex("05"), truncated,
         18, 15},
        {"short match with d = 0", hex("01 00 61 00"), zero_short_distance, 3, 1},
        {"d = 0 is found before the distance, even first", hex("00 00 00"), zero_short_distance, 2, 0},
        {"a match as the first token", hex("00 00 FF"), before_start, 2, 0},
        {"short match at distance 2 after one byte", hex("01 00 61 FE"), before_start, 3, 1},
        {"long match at distance 2 after one byte", hex("05 00 61 FE F9"), before_start, 4, 1},
        {"extended match at distance 2 after one byte", hex("05 00 61 FE F8 09"), before_start, 5, 1},
        last_token_faulty("long match at distance 8192 after 8191 bytes",
                          stream_builder().literals(std::string(8191, 'x')).match(3, 8192).end(), before_start, 8191),
        last_token_faulty("a literal beyond 65520 bytes",
                          stream_builder().literals("a").repeat_last(max_input_bytes - 1).literals("Z").end(), too_long,
                          max_input_bytes),
        last_token_faulty("a match that crosses 65520 bytes",
                          stream_builder().literals("a").repeat_last(max_input_bytes - 2).match(2, 166).end(), too_long,
                          max_input_bytes - 1),
        {"a byte after the end marker", hex("02 00 01 00 00 00"), trailing_bytes, 5, 0},
        {"bytes after the extra word", fourteen + hex("00 00 01 00 00 FF FF"), trailing_bytes, 21, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unpacked back = unpack_bytes(c.stream);
        EXPECT_EQ(back.result.fault, c.fault);
        EXPECT_EQ(back.result.offset, c.offset);
        EXPECT_EQ(back.result.unpacked_bytes, c.unpacked_bytes);
    }
}

TEST(Reader, EveryTruncationOfAWorkedStreamEndsAtTheFilesLength)
{
    for (const auto& w : worked_streams) {
        SCOPED_TRACE(w.what);
        for (std::size_t n = 0; n < w.stream.size(); ++n) {
            unpacked back = unpack_bytes(w.stream.substr(0, n));
            EXPECT_EQ(back.result.fault, unpack_fault::truncated) << n;
            EXPECT_EQ(back.result.offset, static_cast<long>(n));
            EXPECT_EQ(back.bytes, w.input.substr(0, back.bytes.size()));
        }
    }
}

TEST(Reader, EdgesOfWellFormedStreams)
{
    const std::string window = std::string(8191, 'x') + "y";
    const struct {
        const char* what;
        std::string stream;
        std::string bytes;
    } cases[] = {
        {"an end marker alone unpacks to nothing", hex("02 00 01 00 00"), ""},
        {"the end marker's offset is not used", hex("02 00 5A A0 00"), ""},
        {"bits above the end marker's are not looked at", hex("05 F0 61 01 00 00"), "a"},
        {"distance 8192 after 8192 bytes", stream_builder().literals(window).match(3, 8192).end(), window + "xxx"},
        {"distance 1 repeats the last byte", stream_builder().literals("ab").extended(2, 1).end(), "abbb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unpacked back = unpack_bytes(c.stream);
        EXPECT_EQ(back.result.fault, unpack_fault::none);
        EXPECT_EQ(back.bytes, c.bytes);
    }
}

TEST(Reader, LongestStreamFitsTheCommandsBuffer)
{
    // 2 bytes of the first word, 4095 more words for 65522 control bits, 98282 data bytes.
    std::string stream = longest_stream();
    EXPECT_EQ(stream.size(), 106474U);
    unpacked back = unpack_bytes(stream);
    EXPECT_EQ(back.result.fault, unpack_fault::none);
    EXPECT_EQ(back.bytes, "a" + std::string(max_input_bytes - 2, 'a') + "b");
}
