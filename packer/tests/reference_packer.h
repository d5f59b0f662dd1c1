// A plain transcription of the packing engine: one chain per first byte, every candidate
// in the window compared byte by byte, tokens put bit by bit. Slow, and kept only as the
// yardstick the real engine must match byte for byte.
#pragma once

#include <cstdio>

long reference_compress(std::FILE* input, std::FILE* output);
