// The packer command: banner, argument and size checks, the two files, one packing run,
// and the report. Shared by the packers that differ only in how they pack.
#pragma once

#include <cstdio>

#include "glyz_messages.h"
#include "packed_stream.h"
#include "progress_sink.h"

// Exit statuses, one per kind of end.
enum pack_status : int {
    pack_ok = 0,
    pack_usage = 1,
    pack_input_error = 2,
    pack_too_long = 3,  // longer than 65520 bytes, size unknown, or empty
    pack_same_file = 4,
    pack_output_error = 5,
    pack_io_error = 6,
    pack_not_packed = 7,  // the packed stream came out longer than the input
};

// Packs the input bytes into output, telling the progress to the sink; returns the packed
// length, or a negative failure of the library (glyz::pack_write_failed after a failed write).
using pack_function = long (*)(const unsigned char* input, long length, const glyz::byte_sink& output,
                               glyz::progress_sink progress);

// Prints the banner: a line feed, the program's title, a space, the notice, a line feed.
void show_banner(const packer_names& names);

// `--help` (the banner and the help text) or `--version` as the only argument: prints the
// answer and returns true. Any other command line is left to the command, false.
bool show_information(int argc, char** argv, const packer_names& names);

// The saving shown in the summary, in hundredths of a percent. The packed share is truncated,
// so a saving that is not a whole number of hundredths comes out rounded up.
long saving_hundredths(long input_length, long packed_length);

// The whole run of `<program> <infile> <outfile>`; prints through the console layer,
// which the caller has set up.
pack_status run_pack_command(int argc, char** argv, const packer_names& names, pack_function pack);
