// Packing and unpacking byte strings through the library, for the tests.
#pragma once

#include <string>
#include <vector>

#include <cstdio>

#include "packed_stream.h"
#include "progress_sink.h"

// An engine of the library: compress or compress_optimal.
using packing_engine = long (*)(const unsigned char* input, long length, const glyz::byte_sink& output,
                                glyz::progress_sink progress);

// Packs bytes with the given engine into a real file, telling the progress to the sink when
// given. Returns the stream, or "<failed>" when the engine returned a failure.
std::string pack_with(packing_engine engine, const std::string& bytes, glyz::progress_sink progress = {});
std::string pack(const std::string& bytes);

// Packs bytes with the engine into a buffer of room bytes: the engine's result, and the
// stream when it is one.
struct packed_in_memory {
    long result;
    std::string stream;
};
packed_in_memory pack_into_memory(packing_engine engine, const std::string& bytes, long room);

// Packs bytes with the engine into /dev/full, where every write fails; the engine's result.
long pack_into_full_device(packing_engine engine, const std::string& bytes);

// Every byte of an open file, read from its start.
std::string read_all(std::FILE* f);

// Throws when a stdio call in a test's own setup failed, so the test cannot go on unawares.
void check_io(bool succeeded, const char* what);

// A named generated input for the tests that run over many shapes.
struct shaped_input {
    std::string name;
    std::string bytes;
};

// Appends the hard shapes both packers are checked on: small alphabets, runs, the 65520-byte
// shapes (random, one value, near repeats, zero runs, every other byte equal, two values) and
// the sample font, once and sixteen times over.
void append_shared_shapes(std::vector<shaped_input>& inputs, const std::string& sample_font);

// Unpacks a stream; the bytes, or the fault found.
struct unpacked {
    glyz::unpack_result result;
    std::string bytes;
};
unpacked unpack_bytes(const std::string& stream);

// The tokens of a stream in short: "L4 M3@1 L1" is four literals, a match of length 3 at
// distance 1, a literal. Ends with "!" and the fault when the stream is malformed.
std::string token_summary(const std::string& stream);

// A stream put together token by token through the group writer, also with tokens that the
// match finder never chooses: an extended match of any length 2..256, a reference before
// the start. Its own writer, into memory.
class stream_builder {
public:
    stream_builder();

    stream_builder& literals(const std::string& bytes);
    stream_builder& match(long length, long distance);     // in the form put_match chooses
    stream_builder& extended(long length, long distance);  // long form with c = length - 1
    stream_builder& repeat_last(long bytes);               // extended matches at distance 1
    std::string end();                                     // end marker and last group: the stream

private:
    std::vector<unsigned char> memory_;  // the longest stream fits
    glyz::group_writer writer_;
};

// The longest stream of max_input_bytes unpacked bytes: a literal, extended matches of
// length 2 (3 data bytes and 2 control bits for 2 bytes), a literal.
std::string longest_stream();

// "51 00 61" -> the three bytes.
std::string hex(const char* text);
std::string to_hex(const std::string& bytes);
