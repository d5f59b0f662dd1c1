// Comparing bytes a word at a time, for the match searches. Their buffers keep room for one
// word read past the last byte; bytes read there never count beyond the limit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace glyz {

constexpr long word_bytes = 8;

// A word loaded from memory holds its first byte in its lowest bits: the first differing
// byte is the lowest set bit of the difference, and the searches' grams are the low bytes.
static_assert(std::endian::native == std::endian::little, "the word compares assume a little-endian machine");

inline std::uint64_t load_word(const unsigned char* at)
{
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

// Number of equal bytes at a and b, counted from `from`, at most limit.
inline long equal_bytes(const unsigned char* a, const unsigned char* b, long from, long limit)
{
    long i = from;
    while (i < limit) {
        std::uint64_t diff = load_word(a + i) ^ load_word(b + i);
        if (diff != 0) {
            i += static_cast<long>(std::countr_zero(diff) / 8);
            return i < limit ? i : limit;
        }
        i += word_bytes;
    }
    return limit;
}

}  // namespace glyz
