// The optimal parse's cost algebra against a plain model: a cost function as 16 numbers, one
// per count of control bits in the open word, and a token before it as the sum it stands for.
// Every function the packed form can hold is enumerated.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "cost_algebra.h"

using namespace glyz;
using namespace glyz::optimal;

namespace {

using plain = std::array<long, 16>;

plain unpacked(cost_fn f)
{
    plain p{};
    for (unsigned k = 0; k < 16; ++k) {
        p[k] = cost_at(f, k);
    }
    return p;
}

// Every cost function the packed form holds, with bases 5..8: rise1 and rise2 each the k from
// a threshold 1..16 up (16: no rise), rise2 within rise1.
std::vector<cost_fn> every_cost()
{
    std::vector<cost_fn> all;
    for (long base = 5; base <= 8; ++base) {
        for (unsigned t1 = 1; t1 <= 16; ++t1) {
            for (unsigned t2 = t1; t2 <= 16; ++t2) {
                std::uint32_t rise1 = (0xFFFFU << t1) & 0xFFFFU;
                std::uint32_t rise2 = (0xFFFFU << t2) & 0xFFFFU;
                all.push_back(make_cost(base, rise1 | rise2 << 16));
            }
        }
    }
    return all;
}

// A token of `bits` control bits and `data` data bytes put with k bits open: its data, 2 more
// when it completes the word, then the cost with (k + bits) mod 16 bits open.
plain model_before(const plain& after, unsigned bits, long data)
{
    plain p{};
    for (unsigned k = 0; k < 16; ++k) {
        p[k] = data + (k + bits >= 16 ? 2 : 0) + after[(k + bits) % 16];
    }
    return p;
}

template <unsigned bits, long data>
void check_token(const std::vector<cost_fn>& all)
{
    SCOPED_TRACE(bits);
    for (cost_fn f : all) {
        ASSERT_EQ(unpacked(before_token<bits, data>(f)), model_before(unpacked(f), bits, data)) << f;
    }
}

template <std::size_t... bits>
void check_every_bit_count(const std::vector<cost_fn>& all, std::index_sequence<bits...> /*counts*/)
{
    (check_token<bits + 1, 1>(all), ...);
    (check_token<bits + 1, 3>(all), ...);
}

TEST(CostAlgebra, TheFunctionsAreWhatTheyHold)
{
    for (cost_fn f : every_cost()) {
        plain p = unpacked(f);
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        EXPECT_LE(p[15] - p[0], 2);
        plain more = p;
        for (long& c : more) {
            c += 3;
        }
        EXPECT_EQ(unpacked(plus(f, 3)), more);
    }
}

TEST(CostAlgebra, ATokenBeforeEveryFunctionForEveryBitCount)
{
    std::vector<cost_fn> all = every_cost();
    check_every_bit_count(all, std::make_index_sequence<15>{});
    // The forms the parse uses, as the table gives them.
    for (cost_fn f : all) {
        plain p = unpacked(f);
        EXPECT_EQ(unpacked(before<literal_token>(f)), model_before(p, 1, 1));
        EXPECT_EQ(unpacked(before<short_match_token>(f)), model_before(p, 4, 1));
        EXPECT_EQ(unpacked(before<long_match_token>(f)), model_before(p, 2, 2));
    }
}

TEST(CostAlgebra, CheaperIsTheLesserAtEveryCount)
{
    std::vector<cost_fn> all = every_cost();
    for (cost_fn a : all) {
        plain pa = unpacked(a);
        for (cost_fn b : all) {
            plain pb = unpacked(b);
            plain least{};
            for (unsigned k = 0; k < 16; ++k) {
                least[k] = std::min(pa[k], pb[k]);
            }
            ASSERT_EQ(unpacked(cheaper(a, b)), least) << a << " " << b;
        }
    }
}

TEST(CostAlgebra, EndOfStreamIsTheEndMarkerAndTheLastWord)
{
    // The end marker's 3 bytes and the last word's 2; with 14 or 15 bits open its bits
    // complete a word, and one more follows.
    plain expected{};
    for (unsigned k = 0; k < 16; ++k) {
        expected[k] = 5 + (k >= 14 ? 2 : 0);
    }
    EXPECT_EQ(unpacked(end_of_stream), expected);
}

}  // namespace
