// A plain transcription of the packing engine: one chain per first byte, every candidate
// in the window compared byte by byte, tokens put bit by bit. Slow, and kept only as the
// yardstick the real engine must match byte for byte.
#pragma once

#include "packed_stream.h"
#include "progress_sink.h"

// The same call as compress; tells no progress.
long reference_compress(const unsigned char* input, long length, const glyz::byte_sink& output,
                        glyz::progress_sink progress);
