// The packed stream: groups of one 16-bit little-endian control word followed by the data
// bytes of the tokens whose control bits it holds. Its writer (the group writer) and its
// reader stand side by side here so the two directions of the format cannot drift apart.
//
// Tokens, control bits in the order they are used (bit 0 of a word first):
//   literal            1           b            the byte b
//   short match        0 0 h l     d            length 2 + 2h + l, distance 256 - d
//   long match         0 1         lo hi        distance from lo and the top bits of hi,
//                                               length (hi & 7) + 2 when hi & 7 != 0
//   long, extended     0 1         lo hi c      hi & 7 == 0, length c + 1
//   end marker         0 1         01 00 00     c == 0
// The next control word follows as soon as the 16th bit of a word is used, before any
// further data byte.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr long window_bytes = 8192;       // largest distance a match reaches back
constexpr long max_match_bytes = 256;     // longest match, 255 + 1 in the extended form
constexpr long max_near_distance = 255;   // farthest distance of the short form
constexpr long max_input_bytes = 65520;   // largest font the unpacker is given
constexpr long group_data_capacity = 34;  // a group never holds more than 25 data bytes

// Group writer. One instance per packing run, fixed static state. The control word and the
// data bytes form one record, so a whole group goes out in one write.
struct group_writer {
    unsigned char group[2 + group_data_capacity];  // control word (low, high), then data
    std::uint16_t control;                         // control bits of the group being filled, newest in bit 15
    long written;                                  // bytes written to the output so far
    std::uint8_t data_count;                       // data bytes held
    std::uint8_t bit_count;                        // control bits held, 0..15 between calls
};
inline group_writer writer;

void reset();
// Writes the full word and the data held as one group: 0, or -1 on a short write.
int write_full_group(std::FILE* out);

// Puts one control bit (only bit 0 of bit counts). When the word is full, writes the group.
// 0, or -1 when the output took fewer bytes than the group holds.
inline int put_bit(std::FILE* out, unsigned bit)
{
    writer.control = static_cast<std::uint16_t>((writer.control >> 1) | ((bit & 1U) << 15));
    if (++writer.bit_count < 16) {
        return 0;
    }
    // The word is full: it goes out now, before the data bytes of the token it ends.
    return write_full_group(out);
}

inline void put_byte(unsigned char b)
{
    writer.group[2 + writer.data_count] = b;
    ++writer.data_count;
}

// Writes the last, partial control word and the data bytes held. 0, or -1 on a short write.
int finish(std::FILE* out);
// Bytes written so far; after a good finish, the length of the stream.
inline long total()
{
    return writer.written;
}

// Token helpers over the group writer, in the forms the writer produces.
// Each is 0, or -1 on a failed write.
inline int put_literal(std::FILE* out, unsigned char b)
{
    if (put_bit(out, 1) != 0) {
        return -1;
    }
    put_byte(b);
    return 0;
}
// length 2..256, distance 1..8192; the short form for distance <= 255 and length <= 5.
int put_match(std::FILE* out, long length, long distance);
// The two forms on their own. Short: length 2..5, distance 1..255. Long: length 3..256,
// distance 1..8192, with the extra length byte from length 10 on.
int put_short_match(std::FILE* out, long length, long distance);
int put_long_match(std::FILE* out, long length, long distance);
int put_end_marker(std::FILE* out);

// Reader. Follows the stream token by token into out (room for max_input_bytes bytes) and
// stops at the first fault, checked in reading order.
enum class unpack_fault {
    none,
    truncated,            // the stream ends inside a token or before a control word
    before_start,         // a match reaches back before the first unpacked byte
    zero_short_distance,  // a short match with d = 0
    trailing_bytes,       // bytes follow the end marker
    too_long,             // more than max_input_bytes unpacked bytes
};

struct unpack_result {
    unpack_fault fault;
    long offset;          // where the fault shows: see unpack()
    long unpacked_bytes;  // bytes unpacked before the end marker or the fault
};

// Told of each token as it is read: distance 0 for a literal (length 1).
using token_trace = void (*)(void* context, long length, long distance);

// offset: for a truncated stream, its length; for trailing bytes, the first of them;
// otherwise the offset of the faulty token's last data byte.
unpack_result unpack(const unsigned char* packed, long packed_bytes, unsigned char* out, token_trace trace = nullptr,
                     void* context = nullptr);
