// An image on its way into a chip and back: the layout of a filled chip (the image padded with
// the erased byte, or repeated), the bytes of a filled chip, of a pair's halves and of a pair
// joined, each written to a stream the caller owns, and the numbers a command line gives.
#pragma once

#include <cstdio>

// The largest file romchip reads or makes: a PCI expansion ROM is at most 16 MB.
constexpr long max_chip_file_bytes = 16L * 1024 * 1024;

enum class fill_status {
    ok,
    empty,          // no bytes to put into the chip
    too_large,      // the input is longer than the chip
    uneven_copies,  // copies: the chip's size is not a whole number of copies
};

struct fill_plan {
    fill_status status;
    long input_bytes;
    long chip_bytes;
    // The chip holds copies x copy_bytes: each copy is the input and the erased byte after it.
    // Without copies, one copy of the chip's size. With them, a copy takes the smallest power
    // of two that holds the input: the window the card decodes, so that whichever copy an
    // address line selects, the image sits at its start.
    long copy_bytes;
    long copies;
};

fill_plan plan_fill(long input_bytes, long chip_bytes, bool copies);

// Writes the chip's bytes as planned: false when a write failed.
bool write_filled(std::FILE* out, const unsigned char* input, const fill_plan& plan);

// Writes count bytes as they are.
bool write_bytes(std::FILE* out, const unsigned char* bytes, long count);

// Writes the bytes at even offsets to even and those at odd offsets to odd; count is even.
bool write_halves(std::FILE* even, std::FILE* odd, const unsigned char* bytes, long count);

// Writes the pair joined: even's bytes at even offsets, odd's between them.
bool write_joined(std::FILE* out, const unsigned char* even, const unsigned char* odd, long half_bytes);

// A count of bytes or an offset as the whole of text: decimal digits, or hexadecimal after 0x;
// with_kb allows a K after the digits for units of 1024. Within 0..highest.
bool read_byte_count(const char* text, bool with_kb, long highest, long& value);
