// Generated inputs of the shapes that stress a match search, for tests and benchmarks.
// Every generator is deterministic for its seed.
#pragma once

#include <cstdint>
#include <string>

// Bytes drawn uniformly from the first `alphabet` values (1..256).
std::string random_bytes(std::size_t n, std::uint32_t seed, unsigned alphabet = 256);
// Runs of one value, of random lengths 1..max_run, values from `alphabet`.
std::string random_runs(std::size_t n, std::uint32_t seed, unsigned max_run, unsigned alphabet = 256);
// Pieces copied from random distances (some just inside and outside the window), with
// changed bytes between them.
std::string near_repeats(std::size_t n, std::uint32_t seed);
// Every other byte the same value, the others random.
std::string every_other_same(std::size_t n, std::uint32_t seed);
// Runs of 254 zero bytes, each followed by a different non-zero byte.
std::string zero_runs(std::size_t n);
// A random block of `period` bytes repeated.
std::string periodic(std::size_t n, std::size_t period, std::uint32_t seed);
// Bytes from {first, ..., 255} in which no byte pair occurs twice (a de Bruijn sequence):
// a filler with no match of any length in it.
std::string matchless(std::size_t n, unsigned first = 0);
