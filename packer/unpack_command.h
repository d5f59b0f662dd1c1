// The unpacker command: banner, argument check, the packed file read whole and checked
// token by token, and only then the output file.
#pragma once

#include "packed_stream.h"

// Exit statuses, one per kind of end.
enum unpack_status : int {
    unpack_ok = 0,
    unpack_usage = 1,
    unpack_input_error = 2,
    unpack_damaged = 3,  // the packed stream is malformed; no output file is made
    unpack_same_file = 4,
    unpack_output_error = 5,
    unpack_io_error = 6,
};

// Room for the packed file. The reader spends at most 13 bytes per 8 unpacked bytes (an
// extended match of length 2: two control bits and three data bytes), so on any file it
// meets the end marker or a fault within its first 2 + 65520 * 13 / 8 + 5 bytes: what a
// longer file holds beyond the buffer is never needed.
constexpr long packed_buffer_bytes = 131072;
static_assert(packed_buffer_bytes > 2 + glyz::max_input_bytes * 13 / 8 + 5);

// The whole run of `UNGLYZ <infile> <outfile>`; prints through the console layer, which
// the caller has set up.
unpack_status run_unpack_command(int argc, char** argv);
