// The packed stream: groups of one 16-bit little-endian control word followed by the data
// bytes of the tokens whose control bits it holds. Its writer (the group writer) and its
// reader stand side by side here so the two directions of the format cannot drift apart.
//
// The library's contract: the writer and the reader keep their state in what the caller owns
// (as many side by side, in as many threads, as wanted), but the two engines, compress and
// compress_optimal, keep their search tables as module state, fixed in size: a process packs
// one input at a time. Two threads packing at once corrupt each other's streams or hang; that
// is a limit of the engines, not a fault. A stream of n input bytes takes at most
// packed_bound(n) bytes; the engines print nothing and open, rewind and close nothing.
//
// Tokens, control bits in the order they are used (bit 0 of a word first):
//   literal            1           b            the byte b
//   short match        0 0 h l     d            length 2 + 2h + l, distance 256 - d
//   long match         0 1         lo hi        distance from lo and the top bits of hi,
//                                               length (hi & 7) + 2 when hi & 7 != 0
//   long, extended     0 1         lo hi c      hi & 7 == 0, length c + 1
//   end marker         0 1         01 00 00     c == 0
// The next control word follows as soon as the 16th bit of a word is used, before any
// further data byte. docs/format.md tells the format whole.
#pragma once

#include <cstdint>
#include <cstdio>

namespace glyz {

// One form of token as the writer puts it: its size and what it can say.
struct token_form {
    unsigned control_bits;
    long data_bytes;
    long shortest;  // lengths the writer puts in this form
    long longest;
    long farthest;  // largest distance
};

enum token_kind : unsigned {
    literal_token,
    short_match_token,
    long_match_token,
    extended_match_token,
    end_marker_token
};

// Every number of the format stands here; the writer, the reader and both parsers read it.
inline constexpr token_form forms[] = {
    {1, 1, 1, 1, 0},        // literal
    {4, 1, 2, 5, 255},      // short match
    {2, 2, 3, 9, 8192},     // long match
    {2, 3, 10, 256, 8192},  // long match with the extra length byte
    {2, 3, 0, 0, 0},        // end marker
};
inline constexpr const token_form& literal_form = forms[literal_token];
inline constexpr const token_form& short_form = forms[short_match_token];
inline constexpr const token_form& long_form = forms[long_match_token];
inline constexpr const token_form& extended_form = forms[extended_match_token];
inline constexpr const token_form& end_marker_form = forms[end_marker_token];

// The extended form also carries the shorter lengths from 2 (c = length - 1; c = 0 is the
// end marker), which the reader accepts and the writer puts only where no other form can.
inline constexpr long extended_shortest = 2;

constexpr long window_bytes = long_form.farthest;  // largest distance a match reaches back
constexpr long max_match_bytes = extended_form.longest;
constexpr long min_match_bytes = short_form.shortest;
constexpr long max_near_distance = short_form.farthest;
constexpr long max_input_bytes = 65520;  // largest font the unpacker is given
static_assert(extended_form.farthest == long_form.farthest && long_form.longest + 1 == extended_form.shortest);

// The most data bytes a group holds: those of the token whose last bit completed the word
// before (they follow that word), and those of tokens put with at most 15 bits of the word.
constexpr long largest_group_data()
{
    long most_in[16] = {};  // most data bytes of tokens that fill exactly b bits, -1: none
    for (long& m : most_in) {
        m = -1;
    }
    most_in[0] = 0;
    long most_per_token = 0;
    for (unsigned b = 1; b < 16; ++b) {
        for (const token_form& f : forms) {
            if (f.control_bits <= b && most_in[b - f.control_bits] >= 0 &&
                most_in[b - f.control_bits] + f.data_bytes > most_in[b]) {
                most_in[b] = most_in[b - f.control_bits] + f.data_bytes;
            }
        }
    }
    long most = 0;
    for (long m : most_in) {
        most = m > most ? m : most;
    }
    for (const token_form& f : forms) {
        most_per_token = f.data_bytes > most_per_token ? f.data_bytes : most_per_token;
    }
    return most_per_token + most;
}
constexpr long group_data_bytes = largest_group_data();
static_assert(group_data_bytes == 25);  // 3 carried over, 7 extended matches and a literal

// Where the group writer puts the stream: an open stream, or a buffer of room bytes.
struct byte_sink {
    std::FILE* file = nullptr;        // written with fwrite; nullptr for memory
    unsigned char* memory = nullptr;  // the next group goes to memory[written]
    long room = 0;                    // bytes the memory holds: a group that does not fit fails
};

inline byte_sink file_sink(std::FILE* file)
{
    return {file, nullptr, 0};
}

inline byte_sink memory_sink(unsigned char* memory, long room)
{
    return {nullptr, memory, room};
}

// What the engines return besides a stream length.
constexpr long pack_write_failed = -1;    // a write of a group to the file failed
constexpr long pack_input_too_long = -2;  // more than max_input_bytes: nothing was written
constexpr long pack_sink_full = -3;       // the stream is longer than the memory sink's room

// The most stream bits that a token of a form the engines put spends on each input byte it
// stands for, at the form's shortest length: 8 for each data byte and 1 for each control bit
// (sixteen of them make a 2-byte word). A literal's 9 is the most; a match spends less.
constexpr long worst_bits_per_input_byte()
{
    long worst = 0;
    for (const token_form& f : forms) {
        if (f.shortest > 0) {
            long per_byte = (8 * f.data_bytes + static_cast<long>(f.control_bits) + f.shortest - 1) / f.shortest;
            worst = per_byte > worst ? per_byte : worst;
        }
    }
    return worst;
}

// The longest stream that either engine makes of n input bytes, whatever they are: every token
// at the worst rate, the end marker, and the last control word, which is written even when it
// holds no bit. A memory sink of this many bytes never runs full.
constexpr long packed_bound(long n)
{
    long end_marker_bits = 8 * end_marker_form.data_bytes + static_cast<long>(end_marker_form.control_bits);
    return (n * worst_bits_per_input_byte() + end_marker_bits + 7) / 8 + 2;
}
static_assert(worst_bits_per_input_byte() == 9 && packed_bound(max_input_bytes) == 73716);

// The group writer's state, owned by its caller: one writer per run, as many side by side
// as wanted. The control word and the data bytes form one record, so a whole group goes out
// in one write. Its error is sticky: after the first failed write nothing more is written,
// and finish reports the failure.
struct group_writer {
    byte_sink sink;                             // set by start, for the whole run
    unsigned char group[2 + group_data_bytes];  // control word (low, high), then data
    std::uint16_t control;                      // control bits of the group being filled, newest in bit 15
    long written;                               // bytes written to the sink so far
    std::uint8_t data_count;                    // data bytes held
    std::uint8_t bit_count;                     // control bits held, 0..15 between calls
    bool failed;                                // a write failed; nothing more goes out
    bool full;                                  // the failure was the memory sink's room running out
};

// Starts a run of the writer into the sink.
void start(group_writer& writer, const byte_sink& out);
// Writes the full word and the data held as one group.
void write_full_group(group_writer& writer);

// True once a write of the run failed.
inline bool write_failed(const group_writer& writer)
{
    return writer.failed;
}

// What a run whose write failed returns: pack_sink_full for memory whose room ran out, else
// pack_write_failed.
inline long write_failure(const group_writer& writer)
{
    return writer.full ? pack_sink_full : pack_write_failed;
}

// Puts one control bit (only bit 0 of bit counts). When the word is full, writes the group.
inline void put_bit(group_writer& writer, unsigned bit)
{
    writer.control = static_cast<std::uint16_t>((writer.control >> 1) | ((bit & 1U) << 15));
    if (++writer.bit_count < 16) {
        return;
    }
    // The word is full: it goes out now, before the data bytes of the token it ends.
    write_full_group(writer);
}

inline void put_byte(group_writer& writer, unsigned char b)
{
    writer.group[2 + writer.data_count] = b;
    ++writer.data_count;
}

// Writes the last, partial control word and the data bytes held. 0, or -1 when this or any
// earlier write of the run failed.
int finish(group_writer& writer);
// Bytes written so far; after a good finish, the length of the stream.
inline long total(const group_writer& writer)
{
    return writer.written;
}

// Token helpers over the group writer, in the forms the writer produces.
inline void put_literal(group_writer& writer, unsigned char b)
{
    put_bit(writer, 1);
    put_byte(writer, b);
}
// Length 2..256, distance 1..8192, in the smallest form that holds them: the short form for
// distance <= 255 and length <= 5, else the long form, with the extra length byte for length
// 10 and more, and for length 2 at a distance beyond the short form's reach.
void put_match(group_writer& writer, long length, long distance);
// The forms on their own. Short: length 2..5, distance 1..255. Long: length 2..256,
// distance 1..8192, with the extra length byte from length 10 on and for length 2.
// Extended: the long form with the extra length byte, length 2..256, distance 1..8192.
void put_short_match(group_writer& writer, long length, long distance);
void put_long_match(group_writer& writer, long length, long distance);
void put_extended_match(group_writer& writer, long length, long distance);
void put_end_marker(group_writer& writer);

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

}  // namespace glyz
