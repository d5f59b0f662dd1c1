#include "sample_inputs.h"

#include <stdexcept>
#include <vector>

namespace {

struct rng {
    std::uint32_t state;
    std::uint32_t next()
    {
        // xorshift32: fixed, portable, good enough for test data
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

rng seeded(std::uint32_t seed)
{
    return rng{seed * 2654435761U + 0x9E3779B9U};
}

char byte(std::uint32_t v)
{
    return static_cast<char>(static_cast<unsigned char>(v & 0xFF));
}

}  // namespace

std::string random_bytes(std::size_t n, std::uint32_t seed, unsigned alphabet)
{
    rng r = seeded(seed);
    std::string s(n, '\0');
    for (auto& c : s) {
        c = byte(r.below(alphabet));
    }
    return s;
}

std::string random_runs(std::size_t n, std::uint32_t seed, unsigned max_run, unsigned alphabet)
{
    rng r = seeded(seed);
    std::string s;
    while (s.size() < n) {
        s.append(1 + r.below(max_run), byte(r.below(alphabet)));
    }
    s.resize(n);
    return s;
}

std::string near_repeats(std::size_t n, std::uint32_t seed)
{
    rng r = seeded(seed);
    static const std::size_t distances[] = {1, 2, 3, 255, 256, 257, 4096, 8191, 8192, 8193, 9000};
    std::string s = random_bytes(300, seed + 1, 16);
    while (s.size() < n) {
        std::size_t d = distances[r.below(sizeof distances / sizeof distances[0])];
        if (d > s.size()) {
            d = 1 + r.below(static_cast<std::uint32_t>(s.size()));
        }
        std::size_t length = 1 + r.below(r.below(4) == 0 ? 300 : 12);
        for (std::size_t i = 0; i < length; ++i) {
            s += s[s.size() - d];
        }
        s += byte(r.below(r.below(2) == 0 ? 16 : 256));
    }
    s.resize(n);
    return s;
}

std::string every_other_same(std::size_t n, std::uint32_t seed)
{
    rng r = seeded(seed);
    std::string s(n, '\0');
    for (std::size_t i = 1; i < n; i += 2) {
        s[i] = byte(r.next());
    }
    return s;
}

std::string zero_runs(std::size_t n)
{
    std::string s;
    for (unsigned k = 0; s.size() < n; ++k) {
        s.append(254, '\0');
        s += byte(1 + k % 255);
    }
    s.resize(n);
    return s;
}

std::string periodic(std::size_t n, std::size_t period, std::uint32_t seed)
{
    std::string block = random_bytes(period, seed);
    std::string s;
    while (s.size() < n) {
        s += block;
    }
    s.resize(n);
    return s;
}

std::string matchless(std::size_t n, unsigned first)
{
    // Lyndon words of length 1 and 2 over the alphabet, in order, concatenated.
    std::string s;
    for (unsigned a = first; a < 256 && s.size() < n; ++a) {
        s += byte(a);
        for (unsigned b = a + 1; b < 256; ++b) {
            s += byte(a);
            s += byte(b);
        }
    }
    if (s.size() < n) {
        throw std::invalid_argument("matchless: alphabet too small for that length");
    }
    s.resize(n);
    return s;
}
