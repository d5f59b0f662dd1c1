#include "match_finder.h"

#include <cstdint>
#include <cstring>

#include "byte_compare.h"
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
// and rewrites no table.

namespace glyz {

namespace {

constexpr int hash_bits = 15;
// Per-position arrays are rings indexed by absolute position: an entry lives as long as its
// position can be a candidate (the window and the match being inserted), so a slide moves
// nothing but the buffer.
constexpr long ring_positions = 16384;
static_assert(ring_positions > window_bytes + max_match_bytes);

// Window buffer, with room for one word read past its last byte.
unsigned char window[buffer_bytes + word_bytes];
// Positions are stored as absolute position + 1, so that 0, the value of a table that was
// never written, means none.
std::int32_t pair_head[65536];              // newest position of each byte pair
std::int32_t triple_head[1 << hash_bits];   // newest position of each three-byte hash
std::int32_t triple_chain[ring_positions];  // previous position with the same hash
std::uint16_t run_before[ring_positions];   // equal bytes directly before the position
bool tables_used = false;

long consumed = 0;                      // bytes dropped from the front of the buffer so far
long valid_length = 0;                  // valid bytes in the buffer
const unsigned char* source = nullptr;  // the input, and its bytes not yet in the buffer
long source_left = 0;

// Fills the buffer from the input, as far as it goes.
void fill()
{
    long room = buffer_bytes - valid_length;
    long n = source_left < room ? source_left : room;
    if (n > 0) {
        std::memcpy(window + valid_length, source, static_cast<std::size_t>(n));
    }
    source += n;
    source_left -= n;
    valid_length += n;
}

long ring(long absolute)
{
    return absolute & (ring_positions - 1);
}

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

// Number of equal bytes at positions a and b, counted from `from`, at most limit.
long common_length(long a, long b, long from, long limit)
{
    return equal_bytes(window + a, window + b, from, limit);
}

// Inserts one position into the tables, positions strictly in order. Near the end of the
// input the pair or the triple is incomplete; no match can start there, so it is left out.
long run_so_far = 0;  // equal bytes directly before the next position to insert

// Inserts a position whose pair and triple are complete, their keys already known.
[[gnu::always_inline]] inline void insert_keyed(long index, unsigned pair, unsigned triple)
{
    long absolute = consumed + index;
    auto tag = static_cast<std::int32_t>(absolute + 1);
    run_before[ring(absolute)] = static_cast<std::uint16_t>(run_so_far);
    run_so_far = window[index + 1] == window[index] ? run_so_far + 1 : 0;
    pair_head[pair] = tag;
    triple_chain[ring(absolute)] = triple_head[triple];
    triple_head[triple] = tag;
}

void insert(long index)
{
    if (index + 2 < valid_length) {
        insert_keyed(index, pair_key(index), triple_key(index));
        return;
    }
    long absolute = consumed + index;
    run_before[ring(absolute)] = static_cast<std::uint16_t>(run_so_far);
    if (index + 1 < valid_length) {
        run_so_far = window[index + 1] == window[index] ? run_so_far + 1 : 0;
        pair_head[pair_key(index)] = static_cast<std::int32_t>(absolute + 1);
    }
}

// Inserts the positions a match covers, first..last, in order.
[[gnu::always_inline]] inline void insert_span(long first, long last)
{
    long fast_end = last < valid_length - 3 ? last : valid_length - 3;
    long index = first;
    std::int32_t tag = static_cast<std::int32_t>(consumed + index + 1);
    long run = run_so_far;
    for (; index <= fast_end; ++index, ++tag) {
        run_before[ring(tag - 1)] = static_cast<std::uint16_t>(run);
        run = window[index + 1] == window[index] ? run + 1 : 0;
        pair_head[pair_key(index)] = tag;
        unsigned h = triple_key(index);
        triple_chain[ring(tag - 1)] = triple_head[h];
        triple_head[h] = tag;
    }
    run_so_far = run;
    for (; index <= last; ++index) {
        insert(index);
    }
}

// A long match's positions in a function of its own, whose loop has the registers to itself.
[[gnu::noinline]] void insert_long_span(long first, long last)
{
    insert_span(first, last);
}

void insert_covered(long first, long last)
{
    constexpr long long_span = 32;  // positions from which the call pays for itself
    if (last - first >= long_span) {
        insert_long_span(first, last);
    } else {
        insert_span(first, last);
    }
}

struct search {
    long position;  // index of the token's first byte
    long limit;     // longest match allowed here
    long lowest;    // absolute position of the farthest candidate in the window
    long length;
    long distance;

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

// The longest match at position, nearest among equals, of at most limit bytes (3 or more),
// given the keys of the position's pair and triple. Must run before the position itself is
// inserted.
[[gnu::always_inline]] inline search find_longest(long position, long limit, unsigned pair, unsigned triple)
{
    long absolute = consumed + position;
    search s{position, limit, absolute > window_bytes ? absolute - window_bytes : 0, 0, 0};
    long pair_at = static_cast<long>(pair_head[pair]) - 1;
    if (pair_at >= s.lowest) {
        s.length = 2;
        s.distance = absolute - pair_at;
    }
    // Length of the run of equal bytes that the token starts with, up to the limit.
    unsigned char b = window[position];
    long run = window[position + 1] != b ? 1 : 1 + common_length(position, position + 1, 0, limit - 1);
    long candidate = static_cast<long>(triple_head[triple]) - 1;
    while (candidate >= s.lowest) {
        long c = candidate - consumed;
        if (run < 3 || window[c] != b || window[c + 1] != b || window[c + 2] != b) {
            if (s.consider(candidate)) {
                break;
            }
            candidate = static_cast<long>(triple_chain[ring(candidate)]) - 1;
            continue;
        }
        // c is the newest position of a run of b. Among the positions of this run, only the
        // one followed by exactly `run` bytes b can beat `run`; the nearer ones are shorter
        // and the farther ones give `run` at most.
        long here = 1 + common_length(c, c + 1, 0, run);  // bytes b from c, at most run + 1
        long run_start = candidate - run_before[ring(candidate)];
        long pick = candidate;
        if (here < run) {
            long exact = candidate - (run - here);
            long farthest = run_start > s.lowest ? run_start : s.lowest;
            pick = exact >= farthest ? exact : farthest;
        }
        if (s.consider(pick) || run_start < s.lowest) {
            break;
        }
        candidate = static_cast<long>(triple_chain[ring(run_start)]) - 1;
    }
    return s;
}

// The last two bytes of the input: only a match of length 2 can start there.
search find_short(long position, long limit)
{
    long absolute = consumed + position;
    search s{position, limit, absolute > window_bytes ? absolute - window_bytes : 0, 0, 0};
    long pair_at = limit < 2 ? -1 : static_cast<long>(pair_head[pair_key(position)]) - 1;
    if (pair_at >= s.lowest) {
        s.length = 2;
        s.distance = absolute - pair_at;
    }
    return s;
}

void slide()
{
    long kept = valid_length - slide_bytes;
    std::memmove(window, window + slide_bytes, static_cast<std::size_t>(kept));
    valid_length = kept;
    consumed += slide_bytes;
    fill();
}

}  // namespace

long compress(const unsigned char* input, long length, const byte_sink& output, progress_sink progress)
{
    if (length < 0 || length > max_input_bytes) {
        return pack_input_too_long;
    }
    group_writer writer;
    start(writer, output);
    consumed = 0;
    valid_length = 0;
    source = input;
    source_left = length;
    fill();
    if (tables_used) {
        std::memset(pair_head, 0, sizeof pair_head);
        std::memset(triple_head, 0, sizeof triple_head);
    }
    tables_used = true;
    run_so_far = 0;
    if (valid_length > 0) {
        insert(0);
        put_literal(writer, window[0]);
    }
    progress_meter shown{progress, length};
    for (long position = 1; position < valid_length; ++position) {
        if (shown.is_due(consumed + position)) [[unlikely]] {
            // A failed write ends the run before the next line is shown: nothing after it
            // could be written either.
            if (write_failed(writer)) {
                return write_failure(writer);
            }
            shown.tell(consumed + position);
        }
        long limit = valid_length - position;
        if (limit > max_match_bytes) {
            limit = max_match_bytes;
        }
        unsigned pair = 0;
        unsigned triple = 0;
        search found;
        if (limit >= 3) [[likely]] {
            pair = pair_key(position);
            triple = triple_key(position);
            found = find_longest(position, limit, pair, triple);
        } else {
            found = find_short(position, limit);
        }
        // Only the short form holds a match shorter than the long form's shortest.
        bool fits = found.length >= long_form.shortest ||
                    (found.length >= short_form.shortest && found.distance <= short_form.farthest);
        if (fits) {
            insert_covered(position, position + found.length - 1);
            position += found.length - 1;
            put_match(writer, found.length, found.distance);
        } else {
            if (limit >= 3) [[likely]] {
                insert_keyed(position, pair, triple);
            } else {
                insert(position);
            }
            put_literal(writer, window[position]);
        }
        if (position > slide_threshold) {
            slide();
            position -= slide_bytes;
        }
    }
    put_end_marker(writer);
    if (finish(writer) != 0) {
        return write_failure(writer);
    }
    return total(writer);
}

}  // namespace glyz
