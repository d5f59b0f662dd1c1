// The optimal parse: packs the whole input into the shortest packed stream, in bytes, that
// the writer's token forms allow, for the same reader as the greedy engine. The size of a
// stream is its data bytes plus two bytes for every control word, so the choice of tokens
// depends on where the control words break, not on the bits alone.
#pragma once

#include "packed_stream.h"
#include "progress_sink.h"

namespace glyz {

// Packs the length bytes at input into output and reports the progress, in steps of its
// three passes, to the sink. Returns the length of the packed stream (at most
// packed_bound(length)); pack_write_failed when a write to the file failed; pack_sink_full
// when the memory sink's room ran out; pack_input_too_long, with nothing written, for more
// than max_input_bytes. Opens, rewinds and closes nothing. An empty input gives the end marker
// alone. The search and cost tables are module state: one packing at a time in a process.
long compress_optimal(const unsigned char* input, long length, const byte_sink& output, progress_sink progress = {});

}  // namespace glyz
