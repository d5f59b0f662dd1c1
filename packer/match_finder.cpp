#include "match_finder.h"

#include <cstdint>
#include <cstring>

#include "console.h"
#include "file_stream.h"
#include "glyz_messages.h"
#include "packed_stream.h"

// The search answers exactly what a walk over every earlier position with the same first
// byte would answer (the longest match within the window, the nearest on ties, stopping
// at the limit), but gets there faster:
//  - a match of length 2 can only be the nearest earlier occurrence of the byte pair,
//    which one table of pairs gives at once;
//  - longer matches are looked for along chains of positions keyed on their first three
//    bytes, skipping each candidate that cannot be strictly longer than the best so far;
//  - inside a run of equal bytes only one candidate per run can be the answer, so the
//    chain jumps over the rest of the run.
// Positions in the tables are absolute offsets in the input, so a slide moves the buffer
// and the per-position arrays but rewrites no table.

namespace {

constexpr long word_bytes = 8;                 // compared at a time
constexpr int hash_bits = 15;
constexpr long no_position = -1;

// Window buffer, with room for one word read past its last byte.
unsigned char window[buffer_bytes + word_bytes];
std::int32_t pair_head[65536];                 // newest position of each byte pair
std::int32_t triple_head[1 << hash_bits];      // newest position of each three-byte hash
std::int32_t triple_chain[buffer_bytes];       // previous position with the same hash
std::uint16_t run_before[buffer_bytes];        // equal bytes directly before the position

long consumed = 0;       // bytes dropped from the front of the buffer so far
long valid_length = 0;   // valid bytes in the buffer

unsigned pair_key(long index)
{
    return static_cast<unsigned>(window[index]) << 8 | window[index + 1];
}

unsigned triple_key(long index)
{
    std::uint32_t v = static_cast<std::uint32_t>(window[index]) << 16 |
                      static_cast<std::uint32_t>(window[index + 1]) << 8 | window[index + 2];
    return static_cast<unsigned>((v * 2654435761U) >> (32 - hash_bits));
}

std::uint64_t load_word(long index)
{
    std::uint64_t w;
    std::memcpy(&w, window + index, sizeof w);
    return w;
}

// Number of equal bytes at a and b, counted from `from`, at most limit.
long common_length(long a, long b, long from, long limit)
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

// Inserts the position at `index` into the tables; the bytes after it are in the buffer
// wherever a match could still start there.
void insert(long index)
{
    long absolute = consumed + index;
    if (index > 0 && window[index - 1] == window[index]) {
        unsigned before = run_before[index - 1];
        run_before[index] = static_cast<std::uint16_t>(before < 0xFFFF ? before + 1 : before);
    } else {
        run_before[index] = 0;
    }
    if (index + 1 < valid_length) {
        pair_head[pair_key(index)] = static_cast<std::int32_t>(absolute);
    }
    if (index + 2 < valid_length) {
        unsigned h = triple_key(index);
        triple_chain[index] = triple_head[h];
        triple_head[h] = static_cast<std::int32_t>(absolute);
    }
}

struct search {
    long position;   // index of the token's first byte
    long limit;      // longest match allowed here
    long lowest;     // absolute position of the farthest candidate in the window
    long length = 0;
    long distance = 0;

    // Looks at one candidate; true when it reaches the limit and the search is over.
    bool consider(long candidate_absolute)
    {
        long c = candidate_absolute - consumed;
        // A candidate can be strictly longer only if it agrees at the best length so far.
        if (window[c + length] != window[position + length]) {
            return false;
        }
        long n = common_length(c, position, 0, limit);
        if (n > length) {
            length = n;
            distance = consumed + position - candidate_absolute;
            return n >= limit;
        }
        return false;
    }
};

// The longest match at position, nearest among equals, of at most limit bytes. Must run
// before the position itself is inserted.
search find_longest(long position, long limit)
{
    long absolute = consumed + position;
    search s{position, limit, absolute > window_bytes ? absolute - window_bytes : 0};
    if (limit < 2) {
        return s;
    }
    long pair_at = pair_head[pair_key(position)];
    if (pair_at >= s.lowest && pair_at != no_position) {
        s.length = 2;
        s.distance = absolute - pair_at;
    }
    if (limit < 3) {
        return s;
    }
    // Length of the run of equal bytes that the token starts with, up to the limit.
    unsigned char b = window[position];
    long run = 1;
    while (run < limit && window[position + run] == b) {
        ++run;
    }
    long candidate = triple_head[triple_key(position)];
    while (candidate >= s.lowest) {
        long c = candidate - consumed;
        if (run < 3 || window[c] != b || window[c + 1] != b || window[c + 2] != b) {
            if (s.consider(candidate)) {
                break;
            }
            candidate = triple_chain[c];
            continue;
        }
        // c is the newest position of a run of b. Among the positions of this run, only the
        // one followed by exactly `run` bytes b can beat `run`; the nearer ones are shorter
        // and the farther ones give `run` at most.
        long here = 1;
        while (here <= run && window[c + here] == b) {
            ++here;
        }
        long run_start = candidate - run_before[c];
        long pick = candidate;
        if (here < run) {
            long exact = candidate - (run - here);
            long farthest = run_start > s.lowest ? run_start : s.lowest;
            pick = exact >= farthest ? exact : farthest;
        }
        if (s.consider(pick) || run_start < s.lowest) {
            break;
        }
        candidate = triple_chain[run_start - consumed];
    }
    return s;
}

void show_progress(long input_length, long position, long& last_shown)
{
    if (input_length <= 0) {
        return;
    }
    long p = ((consumed + position) * progress_scale) / input_length;
    if (p - last_shown > progress_step) {
        console_print(glyz_text.progress, p / 100, p % 100);
        last_shown = p;
    }
}

void slide(std::FILE* input)
{
    long kept = valid_length - slide_bytes;
    std::memmove(window, window + slide_bytes, static_cast<std::size_t>(kept));
    std::memmove(triple_chain, triple_chain + slide_bytes, static_cast<std::size_t>(kept) * sizeof triple_chain[0]);
    std::memmove(run_before, run_before + slide_bytes, static_cast<std::size_t>(kept) * sizeof run_before[0]);
    valid_length = kept;
    consumed += slide_bytes;
    valid_length += static_cast<long>(
        std::fread(window + valid_length, 1, static_cast<std::size_t>(buffer_bytes - valid_length), input));
}

} // namespace

long compress(std::FILE* input, std::FILE* output)
{
    long input_length = stream_length(input);
    reset();
    consumed = 0;
    valid_length = static_cast<long>(std::fread(window, 1, static_cast<std::size_t>(buffer_bytes), input));
    for (auto& h : pair_head) {
        h = no_position;
    }
    for (auto& h : triple_head) {
        h = no_position;
    }
    if (valid_length > 0) {
        insert(0);
        if (put_literal(output, window[0]) != 0) {
            return -1;
        }
    }
    long last_shown = -1;
    for (long position = 1; position < valid_length; ++position) {
        show_progress(input_length, position, last_shown);
        long limit = valid_length - position;
        if (limit > max_match_bytes) {
            limit = max_match_bytes;
        }
        search found = find_longest(position, limit);
        insert(position);
        bool near = found.distance <= max_near_distance;
        if (found.length >= 3 || (found.length == 2 && near)) {
            for (long end = position + found.length - 1; position < end;) {
                insert(++position);
            }
            if (put_match(output, found.length, found.distance) != 0) {
                return -1;
            }
        } else if (put_literal(output, window[position]) != 0) {
            return -1;
        }
        if (position > slide_threshold) {
            slide(input);
            position -= slide_bytes;
        }
    }
    if (put_end_marker(output) != 0 || finish(output) != 0) {
        return -1;
    }
    return total();
}
