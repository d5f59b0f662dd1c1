#include "packed_stream.h"

#include <cstring>

namespace glyz {

namespace {

void write_group(group_writer& writer, std::uint16_t word)
{
    writer.group[0] = static_cast<unsigned char>(word & 0xFF);
    writer.group[1] = static_cast<unsigned char>(word >> 8);
    std::size_t size = 2 + std::size_t{writer.data_count};
    writer.data_count = 0;
    writer.bit_count = 0;
    if (writer.failed) {
        return;
    }
    const byte_sink& out = writer.sink;
    if (out.file != nullptr) {
        if (std::fwrite(writer.group, 1, size, out.file) != size) {
            writer.failed = true;  // the total stays at what went out before
            return;
        }
    } else {
        if (out.room - writer.written < static_cast<long>(size)) {
            writer.failed = true;  // the memory is full: nothing of the group goes in
            writer.full = true;
            return;
        }
        std::memcpy(out.memory + writer.written, writer.group, size);
    }
    writer.written += static_cast<long>(size);
}

// The long form's second byte: bits 8..12 of the offset at its top (bits 13..15 are always
// set), and the length code below them.
unsigned char long_form_hi(long distance, unsigned length_code)
{
    auto offset = static_cast<std::uint16_t>(-distance);  // two's complement, 0xE000..0xFFFF
    return static_cast<unsigned char>(((offset >> 5) & 0xF8) | length_code);
}

void put_long_bits(group_writer& writer, long distance)
{
    put_bit(writer, 0);
    put_bit(writer, 1);
    put_byte(writer, static_cast<unsigned char>(static_cast<std::uint16_t>(-distance) & 0xFF));
}

}  // namespace

void start(group_writer& writer, const byte_sink& out)
{
    writer.sink = out;
    writer.control = 0;
    writer.written = 0;
    writer.data_count = 0;
    writer.bit_count = 0;
    writer.failed = false;
    writer.full = false;
}

void write_full_group(group_writer& writer)
{
    write_group(writer, writer.control);
}

int finish(group_writer& writer)
{
    // The bits put since the last group move down so the first of them is bit 0.
    auto word = static_cast<std::uint16_t>(writer.bit_count == 0 ? 0 : writer.control >> (16 - writer.bit_count));
    write_group(writer, word);
    return writer.failed ? -1 : 0;
}

void put_match(group_writer& writer, long length, long distance)
{
    if (length <= short_form.longest && distance <= short_form.farthest) {
        put_short_match(writer, length, distance);
    } else {
        put_long_match(writer, length, distance);
    }
}

void put_long_match(group_writer& writer, long length, long distance)
{
    // Length 2 has no code of its own in the long form: 0 there means the extra byte follows.
    if (length > long_form.longest || length < long_form.shortest) {
        put_extended_match(writer, length, distance);
        return;
    }
    put_long_bits(writer, distance);
    put_byte(writer, long_form_hi(distance, static_cast<unsigned>(length - (long_form.shortest - 1))));
}

void put_extended_match(group_writer& writer, long length, long distance)
{
    put_long_bits(writer, distance);
    put_byte(writer, long_form_hi(distance, 0));
    put_byte(writer, static_cast<unsigned char>(length - (extended_shortest - 1)));
}

void put_short_match(group_writer& writer, long length, long distance)
{
    auto k = static_cast<unsigned>(length - short_form.shortest);
    // Control bits 0 (a match), 0 (the short form), then h and l of the length code.
    put_bit(writer, 0);
    put_bit(writer, 0);
    put_bit(writer, k >> 1);
    put_bit(writer, k & 1);
    put_byte(writer, static_cast<unsigned char>(256 - distance));
}

void put_end_marker(group_writer& writer)
{
    put_bit(writer, 0);
    put_bit(writer, 1);
    put_byte(writer, 0x01);
    put_byte(writer, 0x00);
    put_byte(writer, 0x00);
}

namespace {

struct reader {
    const unsigned char* packed;
    long packed_bytes;
    long next = 0;      // offset of the next byte to read
    unsigned word = 0;  // control bits not yet used, next in bit 0
    int bits_left = 0;
    bool ended = false;  // a read ran past the end of the stream

    int byte()
    {
        if (next >= packed_bytes) {
            ended = true;
            return 0;
        }
        return packed[next++];
    }

    void load_word()
    {
        unsigned lo = static_cast<unsigned>(byte());
        unsigned hi = static_cast<unsigned>(byte());
        word = lo | (hi << 8);
        bits_left = 16;
    }

    unsigned bit()
    {
        unsigned b = word & 1U;
        word >>= 1;
        // The next control word is read at once when the 16th bit is used.
        if (--bits_left == 0) {
            load_word();
        }
        return b;
    }
};

}  // namespace

unpack_result unpack(const unsigned char* packed, long packed_bytes, unsigned char* out, token_trace trace,
                     void* context)
{
    reader in{packed, packed_bytes};
    long produced = 0;
    auto fault = [&](unpack_fault kind, long offset) { return unpack_result{kind, offset, produced}; };
    auto truncated = [&]() { return fault(unpack_fault::truncated, packed_bytes); };

    in.load_word();
    if (in.ended) {
        return truncated();
    }
    for (;;) {
        long length = 0;
        long distance = 0;
        if (in.bit() == 1) {
            int b = in.byte();
            if (in.ended) {
                return truncated();
            }
            if (produced + 1 > max_input_bytes) {
                return fault(unpack_fault::too_long, in.next - 1);
            }
            out[produced++] = static_cast<unsigned char>(b);
            if (trace != nullptr) {
                trace(context, 1, 0);
            }
            continue;
        }
        if (in.bit() == 0) {
            unsigned h = in.bit();
            unsigned l = in.bit();
            int d = in.byte();
            if (in.ended) {
                return truncated();
            }
            if (d == 0) {
                return fault(unpack_fault::zero_short_distance, in.next - 1);
            }
            length = short_form.shortest + 2 * static_cast<long>(h) + static_cast<long>(l);
            distance = 256 - d;
        } else {
            unsigned lo = static_cast<unsigned>(in.byte());
            unsigned hi = static_cast<unsigned>(in.byte());
            unsigned c = (hi & 7U) == 0 ? static_cast<unsigned>(in.byte()) : 0;
            if (in.ended) {
                return truncated();
            }
            if ((hi & 7U) == 0 && c == 0) {
                if (in.next < packed_bytes) {
                    return fault(unpack_fault::trailing_bytes, in.next);
                }
                return unpack_result{unpack_fault::none, 0, produced};
            }
            unsigned offset = 0xE000U | ((hi & 0xF8U) << 5) | lo;  // -8192..-1 as 16 bits
            distance = 0x10000L - static_cast<long>(offset);
            length = (hi & 7U) != 0 ? static_cast<long>(hi & 7U) + (long_form.shortest - 1)
                                    : static_cast<long>(c) + (extended_shortest - 1);
        }
        if (distance > produced) {
            return fault(unpack_fault::before_start, in.next - 1);
        }
        if (produced + length > max_input_bytes) {
            return fault(unpack_fault::too_long, in.next - 1);
        }
        if (trace != nullptr) {
            trace(context, length, distance);
        }
        // One byte at a time: the source may overlap the bytes being produced.
        for (long i = 0; i < length; ++i, ++produced) {
            out[produced] = out[produced - distance];
        }
    }
}

}  // namespace glyz
