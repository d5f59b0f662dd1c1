#include "reference_packer.h"

#include <cstdint>
#include <cstring>

#include "packed_stream.h"

using namespace glyz;

namespace {

constexpr long buffer_size = 17664;
unsigned char buffer[buffer_size];
std::int16_t head[256];
std::int16_t chain[buffer_size];

// Copies what fits of the input not yet in the buffer; the new count of valid bytes.
long refill(long valid, const unsigned char*& input, long& left)
{
    long n = left < buffer_size - valid ? left : buffer_size - valid;
    if (n > 0) {
        std::memcpy(buffer + valid, input, static_cast<std::size_t>(n));
    }
    input += n;
    left -= n;
    return valid + n;
}

}  // namespace

long reference_compress(const unsigned char* input, long length, const byte_sink& output, progress_sink /*progress*/)
{
    group_writer w;
    start(w, output);
    long left = length;
    long valid = refill(0, input, left);
    for (auto& h : head) {
        h = -1;
    }
    chain[0] = -1;
    head[buffer[0]] = 0;
    // An empty input gets the end marker alone.
    if (valid > 0) {
        put_bit(w, 1);
        put_byte(w, buffer[0]);
    }
    long position = 1;
    auto insert = [&](long p) {
        chain[p] = head[buffer[p]];
        head[buffer[p]] = static_cast<std::int16_t>(p);
    };
    while (position < valid) {
        insert(position);
        long limit = valid - position;
        if (limit > 256) {
            limit = 256;
        }
        long lower = position > 8192 ? position - 8192 : 0;
        long best_length = 0;
        long best_offset = 0;
        for (long candidate = chain[position]; candidate >= lower; candidate = chain[candidate]) {
            long i = 1;
            while (i < limit && buffer[candidate + i] == buffer[position + i]) {
                ++i;
            }
            if (i > best_length) {
                best_length = i;
                best_offset = candidate - position;
                if (i >= limit) {
                    break;
                }
            }
        }
        bool near = best_offset >= -255;
        if ((near && best_length >= 2) || (!near && best_length >= 3)) {
            put_bit(w, 0);
            for (long k = 1; k < best_length; ++k) {
                insert(++position);
            }
            auto offset = static_cast<std::uint16_t>(best_offset);
            if (best_length > 5 || !near) {
                put_bit(w, 1);
                put_byte(w, static_cast<unsigned char>(offset & 0xFF));
                if (best_length <= 9) {
                    put_byte(w, static_cast<unsigned char>(((offset >> 5) & 0xF8) | (best_length - 2)));
                } else {
                    put_byte(w, static_cast<unsigned char>((offset >> 5) & 0xF8));
                    put_byte(w, static_cast<unsigned char>(best_length - 1));
                }
            } else {
                auto k = static_cast<unsigned>(best_length - 2);
                put_bit(w, 0);
                put_bit(w, k >> 1);
                put_bit(w, k & 1);
                put_byte(w, static_cast<unsigned char>(offset & 0xFF));
            }
        } else {
            put_bit(w, 1);
            put_byte(w, buffer[position]);
        }
        if (position > 16384) {
            for (auto& h : head) {
                h = static_cast<std::int16_t>(h >= 8192 ? h - 8192 : -1);
            }
            for (long k = 8192; k < valid; ++k) {
                buffer[k - 8192] = buffer[k];
                chain[k - 8192] = static_cast<std::int16_t>(chain[k] >= 8192 ? chain[k] - 8192 : -1);
            }
            position -= 8192;
            valid -= 8192;
            valid = refill(valid, input, left);
        }
        ++position;
    }
    put_bit(w, 0);
    put_bit(w, 1);
    put_byte(w, 1);
    put_byte(w, 0);
    put_byte(w, 0);
    return finish(w) != 0 ? -1 : total(w);
}
