// The cost algebra of the optimal parse: the fewest bytes from a position to the end of the
// stream, for each count of control bits already in the open word, and how a token before
// them changes them. A token with b control bits and d data bytes, put with k bits in the
// open word, costs d bytes, and 2 more when it completes the word; it leaves (k + b) mod 16
// bits open. Pure functions of their arguments.
#pragma once

#include <bit>
#include <cstdint>

#include "packed_stream.h"

namespace glyz::optimal {

// The fewest bytes from one position to the end of the stream, for each count k of control
// bits in the open word. They never fall as k grows, and the last exceeds the first by 2
// at most (the same tokens put with more bits open complete a word at most once more), so
// a base and two masks of k tell them all: cost(k) = base + [k in rise1] + [k in rise2],
// rise1 the k with base + 1 or more, rise2 those with base + 2. One number holds them: the
// base from bit 34 up, rise1 in bits 0..15, rise2 in bits 16..31; so the lower base is the
// lower number, and the difference of two numbers tells how far apart their bases are
// (bits 32 and 33 stay clear, so that the rises never reach into the base).
using cost_fn = std::uint64_t;
constexpr int base_shift = 34;
constexpr cost_fn base_bits = ~cost_fn{0} << base_shift;
constexpr cost_fn one_byte = cost_fn{1} << base_shift;

constexpr cost_fn make_cost(long base, std::uint32_t rises)
{
    return static_cast<cost_fn>(base) << base_shift | rises;
}

constexpr long cost_at(cost_fn f, unsigned k)
{
    return static_cast<long>((f >> base_shift) + ((f >> k) & 1) + ((f >> (16 + k)) & 1));
}

constexpr cost_fn plus(cost_fn f, long bytes)
{
    return f + static_cast<cost_fn>(bytes) * one_byte;
}

// The lesser of two, for every k.
constexpr cost_fn cheaper(cost_fn a, cost_fn b)
{
    if (((a ^ b) & base_bits) == 0) {
        return a & b;  // the same base: a k rises where both rise
    }
    cost_fn low = a < b ? a : b;
    cost_fn high = a < b ? b : a;
    // One byte above, high rises once more everywhere; from 2 above it is never the lesser.
    if (high - low < one_byte + one_byte / 2) {
        return low & (high << 16 | 0xFFFF | base_bits);
    }
    return low;
}

// The rises before a token of `bits` control bits, from the rises after it, and how much the
// base grows beyond the token's data bytes: cost'(k) = 2 [k + bits >= 16] + cost((k + bits)
// mod 16), then taken from its own base, cost'(0).
template <unsigned bits>
constexpr cost_fn turned_rises(std::uint32_t rises)
{
    constexpr std::uint32_t down = (0xFFFFU >> bits) * 0x10001U;                    // stay within their half
    constexpr std::uint32_t top = ((0xFFFFU << (16 - bits)) & 0xFFFFU) * 0x10001U;  // complete a word
    std::uint32_t turned = ((rises >> bits) & down) | ((rises << (16 - bits)) & ~down);
    // Levels 0..4 above the old base, as four masks: the k that complete a word pay 2 more.
    std::uint64_t levels = (turned | top) | static_cast<std::uint64_t>(turned & top) << 32;
    // k = 0 does not complete a word: its level is the new base.
    std::uint32_t first = (turned & 1) + ((turned >> 16) & 1);
    return first * one_byte | static_cast<std::uint32_t>(levels >> (16 * first));
}

// rise1 and rise2 are each the k from some threshold 1..16 up (16: none), so a table by the
// two thresholds holds every case.
template <unsigned bits>
struct turn_table {
    cost_fn entry[17 << 5];
};

template <unsigned bits>
constexpr turn_table<bits> make_turn_table()
{
    turn_table<bits> table{};
    for (unsigned t1 = 0; t1 <= 16; ++t1) {
        for (unsigned t2 = t1; t2 <= 16; ++t2) {
            std::uint32_t rise1 = (0xFFFFU << t1) & 0xFFFFU;
            std::uint32_t rise2 = (0xFFFFU << t2) & 0xFFFFU;
            table.entry[t1 << 5 | t2] = turned_rises<bits>(rise1 | rise2 << 16);
        }
    }
    return table;
}

template <unsigned bits>
constexpr turn_table<bits> turns = make_turn_table<bits>();

// The costs before a token of `bits` control bits and `data` data bytes, from the costs
// after it: cost'(k) = data + 2 [k + bits >= 16] + cost((k + bits) mod 16).
template <unsigned bits, long data>
constexpr cost_fn before_token(cost_fn after)
{
    auto rises = static_cast<std::uint32_t>(after);
    auto t1 = static_cast<unsigned>(std::countr_zero(rises | 0x10000U));
    auto t2 = static_cast<unsigned>(std::countr_zero((rises >> 16) | 0x10000U));
    return (after & base_bits) + static_cast<cost_fn>(data) * one_byte + turns<bits>.entry[t1 << 5 | t2];
}

// After the end marker (2 bits, 3 bytes) only the last control word is left: 2 bytes.
constexpr cost_fn end_of_stream =
    make_cost(end_marker_form.data_bytes + 2, 0) + turned_rises<end_marker_form.control_bits>(0);
static_assert(cost_at(end_of_stream, 0) == 5 && cost_at(end_of_stream, 13) == 5 && cost_at(end_of_stream, 14) == 7);

// The same for a token of the given form.
template <token_kind kind>
constexpr cost_fn before(cost_fn after)
{
    return before_token<forms[kind].control_bits, forms[kind].data_bytes>(after);
}

}  // namespace glyz::optimal
