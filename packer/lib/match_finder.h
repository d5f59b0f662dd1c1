// The packing engine: walks the input through a sliding window buffer, finds for each token
// the longest earlier repetition within the window (the nearest among equally long ones),
// chooses a literal or a short or long match, and hands the tokens to the group writer.
#pragma once

#include "packed_stream.h"
#include "progress_sink.h"

namespace glyz {

constexpr long buffer_bytes = 17664;     // window buffer: input bytes, indexed by position
constexpr long slide_threshold = 16384;  // a token ending beyond this slides the buffer
constexpr long slide_bytes = 8192;

// Packs the length bytes at input into output and reports the progress, in bytes of input
// done, to the sink. Returns the length of the packed stream (at most packed_bound(length));
// pack_write_failed when a write to the file failed; pack_sink_full when the memory sink's
// room ran out; pack_input_too_long, with nothing written, for more than max_input_bytes.
// Opens, rewinds and closes nothing. An empty input gives the end marker alone. The window
// and the search tables are module state: one packing at a time in a process.
long compress(const unsigned char* input, long length, const byte_sink& output, progress_sink progress = {});

}  // namespace glyz
