// The progress line as the engines drive it: which values are shown, for the greedy engine
// (bytes of input done) and for the optimal parse (steps of three passes).
#include <gtest/gtest.h>

#include <string>

#include "console_helpers.h"
#include "match_finder.h"
#include "optimal_parser.h"
#include "sample_inputs.h"

namespace {

TEST(ProgressLine, GreedyEngineShowsTheShareOfInputDone)
{
    const struct {
        const char* what;
        std::string input;
        std::string first_lines;
    } cases[] = {
        {"four literals: every position", "abcd",
         progress_line(" 25.00") + progress_line(" 50.00") + progress_line(" 75.00")},
        {"555 bytes: 0.18 at position 1", matchless(555), progress_line("  0.18")},
        {"556 bytes: nothing at position 1, 0.35 at position 2", matchless(556), progress_line("  0.35")},
        {"one value: first line at the second token", std::string(60000, 'a'), progress_line("  0.42")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string progress = progress_text(glyz::compress, c.input);
        EXPECT_EQ(progress.substr(0, c.first_lines.size()), c.first_lines);
        if (c.input.size() == 4) {
            EXPECT_EQ(progress, c.first_lines);
        }
    }
    std::string progress = progress_text(glyz::compress, random_bytes(65520, 1));
    EXPECT_EQ(progress.find("100.00"), std::string::npos);
    EXPECT_NE(progress.find(" 99."), std::string::npos);
    EXPECT_EQ(progress_text(glyz::compress, "a"), "");
}

TEST(ProgressLine, OptimalParseShowsTheShareOfThreePasses)
{
    // Four bytes: three steps of each pass over positions 1..3, the writing step by token.
    std::string lines;
    for (const char* value :
         {"  8.33", " 16.66", " 25.00", " 41.66", " 50.00", " 58.33", " 75.00", " 83.33", " 91.66"}) {
        lines += progress_line(value);
    }
    EXPECT_EQ(progress_text(glyz::compress_optimal, "abcd"), lines);

    std::string progress = progress_text(glyz::compress_optimal, random_bytes(65520, 1));
    EXPECT_EQ(progress.find("100.00"), std::string::npos);
    EXPECT_NE(progress.find(" 99."), std::string::npos);
}

}  // namespace
