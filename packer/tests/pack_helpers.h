// Packing and unpacking byte strings through the library, for the tests.
#pragma once

#include <string>

#include "packed_stream.h"

// Packs bytes with the given engine through real files; progress text goes to *progress
// (CP866) when given, else nowhere. Returns the stream, or "<failed>" when it returned -1.
std::string pack_with(long (*engine)(std::FILE*, std::FILE*), const std::string& bytes,
                      std::string* progress = nullptr);
std::string pack(const std::string& bytes, std::string* progress = nullptr);

// Unpacks a stream; the bytes, or the fault found.
struct unpacked {
    unpack_result result;
    std::string bytes;
};
unpacked unpack_bytes(const std::string& stream);

// The tokens of a stream in short: "L4 M3@1 L1" is four literals, a match of length 3 at
// distance 1, a literal. Ends with "!" and the fault when the stream is malformed.
std::string token_summary(const std::string& stream);

// "51 00 61" -> the three bytes.
std::string hex(const char* text);
std::string to_hex(const std::string& bytes);
