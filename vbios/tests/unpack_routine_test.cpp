// The 8086 unpack routines run in the emulator and compared with the library's reader:
// the unpacked bytes, the final SI and DI, DF, and that nothing else in memory changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "match_finder.h"
#include "optimal_parser.h"
#include "pack_helpers.h"
#include "worked_streams.h"
#include "x86_machine.h"

using namespace glyz;

namespace {

struct routine {
    const char* name;
    const char* path;
};

const routine routines[] = {
    {"small", GLYZ_UNPACK_SMALL_BIN},
    {"fast", GLYZ_UNPACK_FAST_BIN},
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
            // The output must end inside the segment: the last byte at FFFFh at the latest.
            const auto end_di = static_cast<std::uint16_t>(0x10000 - input.bytes.size());
            const auto odd_di = static_cast<std::uint16_t>(end_di >= 0x0333 ? 0x0333 : (end_di - 1) | 1);
            for (const std::uint16_t di : {std::uint16_t{0}, odd_di, end_di}) {
                expect_same_as_reader(GetParam(), stream, 0x0010, di, input.name);
            }
        }
    }
}

// Streams made of random tokens of every form, also those the packers never write: the
// extended form with a length of 2..9, a long match at a distance of at most 255, short
// matches overlapping their own output, distance 8192.
TEST_P(unpack_routine, random_tokens_of_every_form_unpack_as_the_reader_reads_them)
{
    std::mt19937 random(20261223);
    const auto below = [&random](long n) { return static_cast<long>(random() % static_cast<std::uint32_t>(n)); };
    for (int n = 0; n < 300; ++n) {
        stream_builder builder;
        std::string literal;
        long produced = 0;
        const long tokens = 1 + below(120);
        for (long t = 0; t < tokens; ++t) {
            // Distances at the ends of each range are likelier than the rest.
            const long far = std::min(produced, window_bytes);
            const long near = std::min(produced, max_near_distance);
            const bool farthest = below(4) == 0;
            const long distance_far = farthest ? far : 1 + below(std::max(far, 1L));
            const long distance_near = farthest ? near : 1 + below(std::max(near, 1L));
            long length = 0;
            switch (produced == 0 ? 0 : below(6)) {
            case 0:
                literal.assign(static_cast<std::size_t>(1 + below(20)), '\0');
                for (char& c : literal) {
                    c = static_cast<char>(below(256));
                }
                builder.literals(literal);
                produced += static_cast<long>(literal.size());
                break;
            case 1:  // short form, overlapping its output when the distance is below the length
                length = 2 + below(4);
                builder.match(length, distance_near);
                break;
            case 2:  // short or long form, as the packer chooses
                length = 3 + below(7);
                builder.match(length, distance_far);
                break;
            case 3:
                length = 2 + below(255);
                builder.extended(length, distance_far);
                break;
            case 4:  // extended form with lengths the packers write without c
                length = 2 + below(8);
                builder.extended(length, distance_near);
                break;
            default:  // long form at a distance the short form could reach
                length = 6 + below(4);
                builder.match(length, distance_near);
                break;
            }
            produced += length;
        }
        const std::string stream = builder.end();
        const auto di = static_cast<std::uint16_t>(below(3) == 0 ? 0x10000 - produced : below(0x10001 - produced));
        expect_same_as_reader(GetParam(), stream, static_cast<std::uint16_t>(below(0x8000)), di,
                              "random stream " + std::to_string(n) + ": " + token_summary(stream));
        if (HasFailure()) {
            return;
        }
    }
}

// NEC's V20 and V30 divide by 10 in AAM and AAD whatever the base byte says, and they run
// other opcodes than the 8086 where the 8086 has undocumented ones (SALC, POP CS) or none
// (the 80186's): a routine for both executes none of these.
struct executed_code {
    const std::string* code;
    std::string unlike_on_v20;  // "offset: bytes" of each such instruction executed
};

void note_unlike_on_v20(void* context, const observed_registers& registers)
{
    executed_code& e = *static_cast<executed_code*>(context);
    const std::uint16_t ip = registers.ip;
    if (ip < routine_offset || std::size_t{ip} - routine_offset >= e.code->size()) {
        return;  // the caller's CALL and HLT
    }
    std::size_t at = std::size_t{ip} - routine_offset;
    const auto byte = [&e](std::size_t i) {
        return i < e.code->size() ? static_cast<unsigned char>((*e.code)[i]) : 0U;
    };
    while (byte(at) == 0x26 || byte(at) == 0x2E || byte(at) == 0x36 || byte(at) == 0x3E || byte(at) == 0xF2 ||
           byte(at) == 0xF3) {
        ++at;  // segment and repeat prefixes
    }
    const unsigned op = byte(at);
    const bool based_bcd = (op == 0xD4 || op == 0xD5) && byte(at + 1) != 0x0A;
    const bool undocumented_or_later = op == 0x0F || op == 0xD6 || op == 0xF1 || (op >= 0x60 && op <= 0x6F) ||
                                       op == 0xC0 || op == 0xC1 || op == 0xC8 || op == 0xC9;
    if (based_bcd || undocumented_or_later) {
        char note[32];
        if (std::snprintf(note, sizeof note, "%04zX: %02X %02X; ", at, op, byte(at + 1)) > 0 &&
            e.unlike_on_v20.find(note) == std::string::npos) {
            e.unlike_on_v20 += note;
        }
    }
}

TEST_P(unpack_routine, runs_only_instructions_that_nec_v20_and_v30_run_as_the_8086_does)
{
    const std::string code = code_of(GetParam());
    ASSERT_FALSE(code.empty());
    executed_code e{&code, ""};
    for (const worked_stream& w : worked_streams) {
        const routine_run run = run_routine(code, w.stream, 0, 0, note_unlike_on_v20, &e);
        ASSERT_TRUE(run.returned) << w.what;
    }
    EXPECT_EQ(e.unlike_on_v20, "");
}

INSTANTIATE_TEST_SUITE_P(routines, unpack_routine, testing::ValuesIn(routines),
                         [](const testing::TestParamInfo<routine>& p) { return std::string(p.param.name); });

}  // namespace
