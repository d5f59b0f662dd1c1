// UNGLYZ's own behaviour run as a user runs it: worked and malformed streams, and GLYZ's output
// unpacked by UNGLYZ. What it shares with the packers is tested over the three programs
// (packer_programs_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "console_helpers.h"
#include "expected_texts.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"
#include "worked_streams.h"

using glyz::max_input_bytes;

namespace {

const std::string banner = expected::unglyz.banner;

class Unglyz : public ::testing::Test {
protected:
    program_run run(const char* program, const std::vector<std::string>& args, const program_options& options = {})
    {
        return run_in(dir.path(), program, args, options);
    }
    program_run unglyz(const std::vector<std::string>& args, const program_options& options = {})
    {
        return run(UNGLYZ_PROGRAM, args, options);
    }
    std::string path(const char* name) const { return dir.file(name); }
    temp_dir dir;
};

TEST_F(Unglyz, WorkedStreamsUnpackToTheirInputs)
{
    for (const auto& w : worked_streams) {
        SCOPED_TRACE(w.what);
        write_file(path("packed"), w.stream);
        program_run r = unglyz({"packed", "out"});
        EXPECT_EQ(r.out, cp866(banner + expected::unpack_summary(w.stream.size(), w.input.size())));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(read_file(path("out")), w.input);
    }
    // An end marker alone is a stream of nothing: an empty file, over a longer one.
    write_file(path("packed"), hex("02 00 01 00 00"));
    program_run r = unglyz({"packed", "out"});
    EXPECT_EQ(r.out, cp866(banner + expected::unpack_summary(5, 0)));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(file_exists(path("out")));
    EXPECT_EQ(read_file(path("out")), "");
}

TEST_F(Unglyz, MalformedStreamsAreReportedAndCreateNoOutput)
{
    const std::string junk = random_bytes(140000 - 106474, 5);
    const std::string too_long = stream_builder().literals("a").repeat_last(max_input_bytes - 1).literals("Z").end();
    const std::string literals = stream_builder().literals(random_bytes(max_input_bytes + 1, 6)).end();
    const struct {
        const char* what;
        std::string stream;
        const char* reason;
        long offset;
    } cases[] = {
        {"empty file", "", "поток обрывается", 0},
        {"cut inside the end marker", hex("51 00 61 FF 01 00"), "поток обрывается", 6},
        {"the end marker's extra word missing", hex("FF BF") + "abcdefghijklmn", "поток обрывается", 16},
        {"a match before the first byte", hex("01 00 61 FE"), "ссылка до начала данных", 3},
        {"short match with d = 0", hex("01 00 61 00 01 00 00"), "нулевое смещение короткой ссылки", 3},
        {"a byte after the end marker", hex("51 00 61 FF 01 00 00 00"), "лишние байты после конца потока", 7},
        // The literal's byte comes just before the end marker's three.
        {"a literal beyond 65520 bytes", too_long, "распакованные данные длиннее 65520 байт",
         static_cast<long>(too_long.size()) - 4},
        // Files longer than the buffer the stream is read into.
        {"the longest stream, then junk", longest_stream() + junk, "лишние байты после конца потока", 106474},
        // Groups of a word and 16 literal bytes, the first with 15: the 65521st byte is at
        // 17 + 4094 * 18 + 2 + 1.
        {"65521 literals, then junk", literals.substr(0, literals.size() - 3) + junk + junk + junk + junk,
         "распакованные данные длиннее 65520 байт", 73712},
    };
    write_file(path("kept"), "keep me");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("packed"), c.stream);
        program_run r = unglyz({"packed", "out"});
        EXPECT_EQ(r.out, cp866(banner + expected::damaged(c.reason, c.offset)));
        EXPECT_EQ(r.exit_status, 3);
        EXPECT_FALSE(file_exists(path("out")));
        EXPECT_EQ(unglyz({"packed", "kept"}).exit_status, 3);
        EXPECT_EQ(read_file(path("kept")), "keep me");
    }
}

TEST_F(Unglyz, WhatGlyzPacksUnpacksToTheInput)
{
    const struct {
        const char* what;
        std::string bytes;
    } inputs[] = {
        {"one byte", "a"},
        {"runs", random_runs(20000, 1, 300)},
        {"near repeats", near_repeats(40000, 2)},
        {"every other byte the same", every_other_same(30000, 3)},
        {"period 8193", periodic(30000, 8193, 4)},
        {"65520 zero runs", zero_runs(max_input_bytes)},
        {"65520 random bytes: GLYZ warns, the stream is whole", random_bytes(max_input_bytes, 7)},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        write_file(path("font"), input.bytes);
        program_run packing = run(GLYZ_PROGRAM, {"font", "font.glz"});
        ASSERT_TRUE(packing.exit_status == 0 || packing.exit_status == 7) << packing.exit_status;
        std::string stream = read_file(path("font.glz"));
        program_run r = unglyz({"font.glz", "font.out"});
        EXPECT_EQ(r.out, cp866(banner + expected::unpack_summary(stream.size(), input.bytes.size())));
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_TRUE(read_file(path("font.out")) == input.bytes);
    }
}

}  // namespace
