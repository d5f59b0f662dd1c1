// The packing engine: reads the input through a sliding window buffer, finds for each token
// the longest earlier repetition within the window (the nearest among equally long ones),
// chooses a literal or a short or long match, and hands the tokens to the group writer.
#pragma once

#include <cstdio>

constexpr long buffer_bytes = 17664;     // window buffer: input bytes, indexed by position
constexpr long slide_threshold = 16384;  // a token ending beyond this slides the buffer
constexpr long slide_bytes = 8192;

// Packs everything that can be read from input (from its current position) into output.
// Prints the progress lines. Returns the length of the packed stream, or -1 when a write
// failed. Opens, rewinds and closes nothing. An empty input gives the end marker alone.
long compress(std::FILE* input, std::FILE* output);
