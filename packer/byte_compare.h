// Comparing bytes a word at a time, for the match searches. Their buffers keep room for one
// word read past the last byte; bytes read there never count beyond the limit.
#pragma once

#include <cstdint>
#include <cstring>

constexpr long word_bytes = 8;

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
            i += static_cast<long>(__builtin_ctzll(diff) / 8);
            return i < limit ? i : limit;
        }
        i += word_bytes;
    }
    return limit;
}
