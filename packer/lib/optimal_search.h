// The optimal parse's first pass: at every position of the input the longest match within
// the window and the longest near one. A token's size depends on its form, never on its
// distance, and a match of some length also gives every shorter one at the same distance,
// so these two lengths tell every token that can start there.
#pragma once

#include <cstdint>

#include "byte_compare.h"
#include "packed_stream.h"
#include "progress_sink.h"

namespace glyz::optimal {

// The input of the run, with room for one word read past its last byte.
extern unsigned char text[max_input_bytes + word_bytes];

// What the search found at each position.
struct longest {
    std::uint16_t far_length;  // longest match, 3..256, or 0
    std::uint16_t far_distance;
    std::uint8_t near_length;  // longest near match, 2..5, or 0
    std::uint8_t near_distance;
};
extern longest found[max_input_bytes];

// Takes the n bytes of input (at most max_input_bytes) into text, and clears what the last
// run left in the search's tables.
void take_input(const unsigned char* input, long n);

// Fills found[1..n-1], telling the meter of each position as it is reached.
void search(long n, progress_meter& shown);

}  // namespace glyz::optimal
