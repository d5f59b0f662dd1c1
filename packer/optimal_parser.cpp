#include "optimal_parser.h"

#include <cstdint>
#include <cstring>

#include "byte_compare.h"
#include "packed_stream.h"
#include "progress.h"

// Three passes over the whole input, held in memory:
//  1. search, first to last: at each position the longest match within the window (any
//     distance up to 8192, at most 256 bytes) and the longest near one (distance up to 255,
//     at most 5 bytes). A token's size depends on its form, never on its distance, and a
//     match of some length also gives every shorter one at the same distance, so these two
//     lengths tell every token that can start there;
//  2. costs, last to first: for each position and each count k of control bits already in
//     the open word (0..15), the fewest bytes the rest of the stream can take;
//  3. writing, first to last: at each position a token that leads to that fewest.
// A token with b control bits and d data bytes, put with k bits in the open word, costs
// d bytes, and 2 more when it completes the word; it leaves (k + b) mod 16 bits open.

namespace {

constexpr long positions = max_input_bytes + 1;  // 0..n, where n is the end of the input
constexpr int hash_bits = 16;
constexpr long short_longest = 5;  // the short form's longest match
constexpr long long_longest = 9;   // the long form's longest without the extra byte
constexpr long max_runs = max_input_bytes / 3 + 1;
constexpr long long_run = 4;  // equal bytes from which a run stays out of the trees

// The input, with room for one word read past its last byte.
unsigned char text[max_input_bytes + word_bytes];
long text_bytes = 0;  // of the last run, whose tables are to be cleared

// Positions are stored + 1 in the tables, so that 0, the value of a table never written,
// means none.
//
// Far search: binary trees of the strings that start at the positions, one tree for each
// hash of their first three bytes, ordered byte by byte; the newest is the root and every
// node is newer than the nodes below it, so a node that left the window takes only older
// ones with it. Putting a position in walks down from the root, and the nodes it passes
// include the strings next to it on either side in the order, which share its longest match.
// Positions in long runs stay out: a string of fewer equal bytes matches them no further
// than the run's own last positions, which are in.
std::uint16_t tree_root[1 << hash_bits];
std::uint16_t tree_smaller[max_input_bytes];  // the subtree of strings before this one
std::uint16_t tree_larger[max_input_bytes];   // and after it

// Runs of 3 equal bytes or more that end before the position searched, newest first,
// chained by their byte, by their byte with the byte that ends them, and by these two with
// their length. Indices stored + 1.
std::uint16_t run_end[max_runs];  // position of the byte after the run
std::uint16_t run_bytes[max_runs];
std::uint16_t runs_of_byte[256];
std::uint16_t older_of_byte[max_runs];
std::uint16_t runs_of_ending[65536];  // byte << 8 | ending byte
std::uint16_t older_of_ending[max_runs];
std::uint16_t runs_of_length[1 << hash_bits];  // hash of byte, ending byte and length
std::uint16_t older_of_length[max_runs];
long run_count = 0;

// Near search: chains of positions by their first 2..5 bytes. A position goes in only when
// a search first needs it and only if the short form still reaches it then, each position
// once. One whose bytes run past the end of the input is never a candidate: candidates
// lie before a position that has them all.
std::uint16_t pair_head[65536];
std::uint16_t near3_head[1 << hash_bits];
std::uint16_t near3_chain[max_input_bytes];
std::uint16_t near4_head[1 << hash_bits];
std::uint16_t near4_chain[max_input_bytes];
std::uint16_t near5_head[1 << hash_bits];
std::uint16_t near5_chain[max_input_bytes];
long near_filled = 0;

// What the search found at each position.
struct longest {
    std::uint16_t far_length;  // longest match, 3..256, or 0
    std::uint16_t far_distance;
    std::uint8_t near_length;  // longest near match, 2..5, or 0
    std::uint8_t near_distance;
};
longest found[max_input_bytes];

std::uint64_t load_word(long index)
{
    return ::load_word(text + index);
}

// The first `bytes` bytes at a position, as one number.
std::uint64_t gram(long index, long bytes)
{
    return load_word(index) & ((std::uint64_t{1} << (8 * bytes)) - 1);
}

unsigned hash_of(std::uint64_t g)
{
    return static_cast<unsigned>((g * 0x9E3779B97F4A7C15ULL) >> (64 - hash_bits));
}

unsigned run_key(unsigned b, unsigned ending)
{
    return b << 8 | ending;
}

unsigned run_length_key(unsigned b, unsigned ending, long bytes)
{
    return hash_of(std::uint64_t{run_key(b, ending)} << 32 | static_cast<std::uint64_t>(bytes));
}

// Number of equal bytes at positions a and b, counted from `from`, at most limit.
long common_length(long a, long b, long from, long limit)
{
    return equal_bytes(text + a, text + b, from, limit);
}

long window_start(long position)
{
    return position > window_bytes ? position - window_bytes : 0;
}

struct match {
    long length;
    long distance;
};

// Walks a tree down from `node`, its old root, and puts the position in as the new root;
// returns the position's longest match, or `known` if that is not shorter. A node that
// equals the position up to the limit is replaced by it: for every later position it gives
// no more than the new one, which stays in the window longer.
[[gnu::noinline]] match tree_walk(long node, long position, long limit, const match known)
{
    long lowest = window_start(position);
    std::uint16_t* smaller = &tree_smaller[position];  // where the next smaller node hangs
    std::uint16_t* larger = &tree_larger[position];
    long smaller_common = 0;  // bytes shared with the nearest smaller node passed, and larger
    long larger_common = 0;
    match best = known;  // known.length bytes shared with the position known.distance back
    while (node >= lowest) {
        // A node between the two nearest passed shares at least the fewer of their bytes.
        long from = smaller_common < larger_common ? smaller_common : larger_common;
        if (node == position - known.distance && from < known.length) {
            from = known.length;
        }
        long common = common_length(node, position, from, limit);
        if (common > best.length) {
            best = {common, position - node};
        }
        if (common >= limit) {
            *smaller = tree_smaller[node];
            *larger = tree_larger[node];
            return best;
        }
        // The node and its subtree on the far side go to one side of the position; the walk
        // goes on into its subtree on the near side.
        auto tag = static_cast<std::uint16_t>(node + 1);
        if (text[node + common] < text[position + common]) {
            *smaller = tag;
            smaller = &tree_larger[node];
            smaller_common = common;
            node = static_cast<long>(tree_larger[node]) - 1;
        } else {
            *larger = tag;
            larger = &tree_smaller[node];
            larger_common = common;
            node = static_cast<long>(tree_smaller[node]) - 1;
        }
    }
    *smaller = 0;
    *larger = 0;
    return best;
}

// Puts the position in the tree of its first three bytes and returns its longest match, or
// `known` if that is not shorter.
match tree_match(long position, long limit, match known)
{
    std::uint16_t* root = &tree_root[hash_of(gram(position, 3))];
    long node = static_cast<long>(*root) - 1;
    *root = static_cast<std::uint16_t>(position + 1);
    if (node == position - known.distance && known.length >= limit) {
        // Inside a repeat: the newest node equals the position and gives way at once.
        tree_smaller[position] = tree_smaller[node];
        tree_larger[position] = tree_larger[node];
        return known;
    }
    return tree_walk(node, position, limit, known);
}

// Records the run of equal bytes from start to just before end, if it has 3 bytes or more.
void note_run(long start, long end)
{
    if (end - start < 3) {
        return;
    }
    unsigned b = text[start];
    auto tag = static_cast<std::uint16_t>(run_count + 1);
    run_end[run_count] = static_cast<std::uint16_t>(end);
    run_bytes[run_count] = static_cast<std::uint16_t>(end - start);
    older_of_byte[run_count] = runs_of_byte[b];
    runs_of_byte[b] = tag;
    unsigned key = run_key(b, text[end]);
    older_of_ending[run_count] = runs_of_ending[key];
    runs_of_ending[key] = tag;
    key = run_length_key(b, text[end], end - start);
    older_of_length[run_count] = runs_of_length[key];
    runs_of_length[key] = tag;
    ++run_count;
}

// Looks at one candidate for a longer match at position; true when it reaches the limit.
// Only a candidate that agrees at the best length so far can be longer.
bool consider(long candidate, long position, long limit, match& best)
{
    if (text[candidate + best.length] != text[position + best.length]) {
        return false;
    }
    long n = common_length(candidate, position, 0, limit);
    if (n > best.length) {
        best = {n, position - candidate};
    }
    return n >= limit;
}

// The longest match at a position where `run` bytes b begin (as many as there are, at
// least 3): a match of run bytes or fewer is bytes b alone, and a longer one must start
// where exactly run bytes b are followed by the same byte as here. `exact_only`: the byte
// before is b too, and the match at the position before was shorter than 256; then a
// candidate inside a longer run gives no more than `best`, the match inherited from there
// (one byte longer at the position before, it would have been found there), and only runs
// of exactly `run` bytes count.
match run_match(long position, long run, long limit, match best, bool exact_only)
{
    long lowest = window_start(position);
    unsigned b = text[position];
    long reach = run < limit ? run : limit;
    if (run < limit) {
        unsigned ending = text[position + run];
        if (exact_only) {
            for (long k = static_cast<long>(runs_of_length[run_length_key(b, ending, run)]) - 1; k >= 0;
                 k = static_cast<long>(older_of_length[k]) - 1) {
                long start = static_cast<long>(run_end[k]) - run;
                if (start < lowest) {
                    break;
                }
                // The chain is by a hash: the run must be the one asked for.
                if (run_bytes[k] == run && text[start] == b && text[run_end[k]] == ending &&
                    consider(start, position, limit, best)) {
                    return best;
                }
            }
        } else {
            for (long k = static_cast<long>(runs_of_ending[run_key(b, ending)]) - 1; k >= 0;
                 k = static_cast<long>(older_of_ending[k]) - 1) {
                long start = static_cast<long>(run_end[k]) - run;
                if (start < lowest) {
                    break;
                }
                if (run_bytes[k] >= run && consider(start, position, limit, best)) {
                    return best;
                }
            }
        }
    }
    // Bytes b alone: the newest run that still holds the most of them in the window.
    for (long k = static_cast<long>(runs_of_byte[b]) - 1; k >= 0 && best.length < reach;
         k = static_cast<long>(older_of_byte[k]) - 1) {
        long end = run_end[k];
        if (end - lowest <= best.length) {
            break;
        }
        long have = run_bytes[k] < end - lowest ? static_cast<long>(run_bytes[k]) : end - lowest;
        have = have < reach ? have : reach;
        if (have > best.length) {
            best = {have, position - (end - have)};
        }
    }
    return best;
}

// Puts the positions before `position` that the short form still reaches in the near chains.
void fill_near(long position)
{
    long from = position - max_near_distance;
    for (long p = from > near_filled ? from : near_filled; p < position; ++p) {
        std::uint64_t w = load_word(p);
        auto tag = static_cast<std::uint16_t>(p + 1);
        pair_head[w & 0xFFFF] = tag;
        unsigned h = hash_of(w & 0xFFFFFF);
        near3_chain[p] = near3_head[h];
        near3_head[h] = tag;
        h = hash_of(w & 0xFFFFFFFF);
        near4_chain[p] = near4_head[h];
        near4_head[h] = tag;
        h = hash_of(w & 0xFFFFFFFFFF);
        near5_chain[p] = near5_head[h];
        near5_head[h] = tag;
    }
    near_filled = position;
}

// Distance of the nearest earlier occurrence of the position's first `bytes` bytes (3, 4 or
// 5) within the short form's reach, or 0.
long nearest_gram(long position, long bytes)
{
    const std::uint16_t* head = bytes == 3 ? near3_head : bytes == 4 ? near4_head : near5_head;
    const std::uint16_t* chain = bytes == 3 ? near3_chain : bytes == 4 ? near4_chain : near5_chain;
    std::uint64_t g = gram(position, bytes);
    long candidate = static_cast<long>(head[hash_of(g)]) - 1;
    while (candidate >= 0 && position - candidate <= max_near_distance) {
        if (gram(candidate, bytes) == g) {
            return position - candidate;
        }
        candidate = static_cast<long>(chain[candidate]) - 1;
    }
    return 0;
}

// The longest near match at position (2 bytes or more, at most limit, which is 2..5),
// given one of `known` bytes already found.
match longest_near_match(long position, long limit, match known)
{
    if (known.length >= limit) {
        return known;
    }
    fill_near(position);
    long pair_at = static_cast<long>(pair_head[gram(position, 2)]) - 1;
    if (pair_at < 0 || position - pair_at > max_near_distance) {
        return {0, 0};
    }
    // The nearest occurrence of a longer start is the nearest match of that length.
    for (long n = limit; n >= 3 && n > known.length; --n) {
        long distance = nearest_gram(position, n);
        if (distance != 0) {
            return {n, distance};
        }
    }
    return known.length >= 2 ? known : match{2, position - pair_at};
}

// Clears the heads of every chain and tree the last run filled, from its own input, which
// is still in the buffer.
void forget(long n)
{
    for (long p = 0; p < n; ++p) {
        std::uint64_t w = load_word(p);
        tree_root[hash_of(w & 0xFFFFFF)] = 0;
        pair_head[w & 0xFFFF] = 0;
        near3_head[hash_of(w & 0xFFFFFF)] = 0;
        near4_head[hash_of(w & 0xFFFFFFFF)] = 0;
        near5_head[hash_of(w & 0xFFFFFFFFFF)] = 0;
    }
    for (long k = 0; k < run_count; ++k) {
        unsigned b = text[run_end[k] - 1];
        runs_of_byte[b] = 0;
        runs_of_ending[run_key(b, text[run_end[k]])] = 0;
        runs_of_length[run_length_key(b, text[run_end[k]], run_bytes[k])] = 0;
    }
    run_count = 0;
    near_filled = 0;
}

void search(long n, progress& shown)
{
    match far{0, 0};
    match near{0, 0};
    long run_start = 0;  // the run of equal bytes the position is in, up to run_stop
    long run_stop = 0;
    for (long i = 0; i < n; ++i) {
        if (i == run_stop) {
            note_run(run_start, i);
            run_start = i;
            run_stop = i + 1;
            if (i + 1 < n && text[i + 1] == text[i]) {
                run_stop += common_length(i, i + 1, 0, n - i - 1);
            }
        }
        long run = run_stop - i;
        long left = n - i;
        long limit = left < max_match_bytes ? left : max_match_bytes;
        if (i == 0) {
            if (run < long_run && limit >= 3) {
                tree_match(0, limit, match{0, 0});
            }
            continue;
        }
        shown.at(i);
        // A match at the position before, one byte shorter, is a match here too; and inside
        // a run, the byte before repeats it.
        match known{0, 0};
        if (far.length > 3) {
            known = {common_length(i - far.distance, i, far.length - 1, limit), far.distance};
        }
        bool inside = text[i - 1] == text[i];
        if (inside && known.length < run) {
            known = {run < limit ? run : limit, 1};
        }
        if (limit < 3) {
            far = {0, 0};
        } else if (run < long_run) {
            far = tree_match(i, limit, known);
        } else if (known.length >= limit) {
            far = known;
        } else {
            far = run_match(i, run, limit, known, inside && far.length < max_match_bytes);
        }
        if (far.length < 3) {
            far = {0, 0};
        }
        limit = left < short_longest ? left : short_longest;
        if (far.length >= limit && far.distance <= max_near_distance) {
            near = {limit, far.distance};
        } else {
            known = {0, 0};
            if (near.length > 2) {
                known = {common_length(i - near.distance, i, near.length - 1, limit), near.distance};
            }
            if (inside && known.length < run) {
                known = {run < limit ? run : limit, 1};
            }
            near = limit < 2 ? match{0, 0} : longest_near_match(i, limit, known);
        }
        found[i] = {static_cast<std::uint16_t>(far.length), static_cast<std::uint16_t>(far.distance),
                    static_cast<std::uint8_t>(near.length), static_cast<std::uint8_t>(near.distance)};
    }
}

// The fewest bytes from one position to the end of the stream, for each count k of control
// bits in the open word. They never fall as k grows, and the last exceeds the first by 2
// at most (the same tokens put with more bits open complete a word at most once more), so
// a base and two masks of k tell them all: cost(k) = base + [k in rise1] + [k in rise2],
// rise1 the k with base + 1 or more, rise2 those with base + 2. One number holds them: the
// base from bit 34 up, rise1 in bits 0..15, rise2 in bits 16..31; so the lower base is the
// lower number, and the difference of two numbers tells how far apart their bases are
// (bits 32 and 33 stay clear, so that the rises never reach into the base).
using cost_fn = std::uint64_t;
constexpr int base_shift = 34;
constexpr cost_fn base_bits = ~cost_fn{0} << base_shift;
constexpr cost_fn one_byte = cost_fn{1} << base_shift;

constexpr cost_fn make_cost(long base, std::uint32_t rises)
{
    return static_cast<cost_fn>(base) << base_shift | rises;
}

constexpr long cost_at(cost_fn f, unsigned k)
{
    return static_cast<long>((f >> base_shift) + ((f >> k) & 1) + ((f >> (16 + k)) & 1));
}

constexpr cost_fn plus(cost_fn f, long bytes)
{
    return f + static_cast<cost_fn>(bytes) * one_byte;
}

// The lesser of two, for every k.
cost_fn cheaper(cost_fn a, cost_fn b)
{
    if (((a ^ b) & base_bits) == 0) {
        return a & b;  // the same base: a k rises where both rise
    }
    cost_fn low = a < b ? a : b;
    cost_fn high = a < b ? b : a;
    // One byte above, high rises once more everywhere; from 2 above it is never the lesser.
    if (high - low < one_byte + one_byte / 2) {
        return low & (high << 16 | 0xFFFF | base_bits);
    }
    return low;
}

// The rises before a token of `bits` control bits, from the rises after it, and how much the
// base grows beyond the token's data bytes: cost'(k) = 2 [k + bits >= 16] + cost((k + bits)
// mod 16), then taken from its own base, cost'(0).
template <unsigned bits>
constexpr cost_fn turned_rises(std::uint32_t rises)
{
    constexpr std::uint32_t down = (0xFFFFU >> bits) * 0x10001U;                    // stay within their half
    constexpr std::uint32_t top = ((0xFFFFU << (16 - bits)) & 0xFFFFU) * 0x10001U;  // complete a word
    std::uint32_t turned = ((rises >> bits) & down) | ((rises << (16 - bits)) & ~down);
    // Levels 0..4 above the old base, as four masks: the k that complete a word pay 2 more.
    std::uint64_t levels = (turned | top) | static_cast<std::uint64_t>(turned & top) << 32;
    // k = 0 does not complete a word: its level is the new base.
    std::uint32_t first = (turned & 1) + ((turned >> 16) & 1);
    return first * one_byte | static_cast<std::uint32_t>(levels >> (16 * first));
}

// rise1 and rise2 are each the k from some threshold 1..16 up (16: none), so a table by the
// two thresholds holds every case.
template <unsigned bits>
struct turn_table {
    cost_fn entry[17 << 5];
};

template <unsigned bits>
constexpr turn_table<bits> make_turn_table()
{
    turn_table<bits> table{};
    for (unsigned t1 = 0; t1 <= 16; ++t1) {
        for (unsigned t2 = t1; t2 <= 16; ++t2) {
            std::uint32_t rise1 = (0xFFFFU << t1) & 0xFFFFU;
            std::uint32_t rise2 = (0xFFFFU << t2) & 0xFFFFU;
            table.entry[t1 << 5 | t2] = turned_rises<bits>(rise1 | rise2 << 16);
        }
    }
    return table;
}

template <unsigned bits>
constexpr turn_table<bits> turns = make_turn_table<bits>();

// The costs before a token of `bits` control bits and `data` data bytes, from the costs
// after it: cost'(k) = data + 2 [k + bits >= 16] + cost((k + bits) mod 16).
template <unsigned bits, long data>
cost_fn before_token(cost_fn after)
{
    auto rises = static_cast<std::uint32_t>(after);
    auto t1 = static_cast<unsigned>(__builtin_ctz(rises | 0x10000U));
    auto t2 = static_cast<unsigned>(__builtin_ctz((rises >> 16) | 0x10000U));
    return (after & base_bits) + static_cast<cost_fn>(data) * one_byte + turns<bits>.entry[t1 << 5 | t2];
}

// After the end marker (2 bits, 3 bytes) only the last control word is left: 2 bytes.
constexpr cost_fn end_of_stream = make_cost(5, 0) + turned_rises<2>(0);
static_assert(cost_at(end_of_stream, 0) == 5 && cost_at(end_of_stream, 13) == 5 && cost_at(end_of_stream, 14) == 7);

// From each position j, the least costs over j, over j..j+1 and over j..j+3. The end of the
// input has 3 more entries, so that the spans there are defined; they are never asked for.
struct spans {
    cost_fn one;
    cost_fn two;
    cost_fn four;
};
spans least_from[positions + 3];
cost_fn extended_cost[positions];  // least cost after an extended-length match from here
cost_fn tail_least[positions];     // see window_least

cost_fn cost(long position)
{
    return least_from[position].one;
}

// The least costs over the positions from..from+count-1, count 1..8 (spans may overlap).
[[gnu::always_inline]] inline cost_fn least_over(long from, long count)
{
    switch (count) {
    case 1: return least_from[from].one;
    case 2: return least_from[from].two;
    case 3: return cheaper(least_from[from].two, least_from[from + 1].two);
    case 4: return least_from[from].four;
    default: return cheaper(least_from[from].four, least_from[from + count - 4].four);
    }
}

// The least of the costs over lo..hi, asked with lo one lower each time and hi never
// higher: the positions that end an extended-length match from 10 bytes up to the longest.
// Two halves: the newest entries, [lo, split), folded into one value as they come; the
// older ones, [split, hi], each with the least from split up to it, so that dropping the
// top is free. When the older half runs out, the newer half is refolded into it, each
// position once.
struct window_least {
    long from = 1;
    long to = 0;
    long split = 1;
    cost_fn newer = 0;

    cost_fn over(long lo, long hi)
    {
        if (lo == from - 1 && hi >= split && hi <= to) {
            newer = lo == split - 1 ? cost(lo) : cheaper(cost(lo), newer);
            from = lo;
            to = hi;
            return cheaper(newer, tail_least[hi]);
        }
        split = lo;
        cost_fn least = cost(lo);
        tail_least[lo] = least;
        for (long j = lo + 1; j <= hi; ++j) {
            least = cheaper(least, cost(j));
            tail_least[j] = least;
        }
        from = lo;
        to = hi;
        return least;
    }

    void clear() { to = from - 1; }
};

void find_costs(long n, progress& shown)
{
    for (long j = n; j < n + 3; ++j) {
        least_from[j] = {end_of_stream, end_of_stream, end_of_stream};
    }
    window_least window;
    for (long i = n - 1; i >= 1; --i) {
        shown.at(2 * n - i);
        cost_fn best = before_token<1, 1>(cost(i + 1));
        long far = found[i].far_length;
        long near = found[i].near_length;
        // The least costs after a short match (any length 2..near, the same size), and after
        // a long one: lengths 3..9 cost the same, and 10..256 with the extra byte one more.
        cost_fn after_short = 0;
        cost_fn after_long = 0;
        if (near == short_longest && far > long_longest) {
            // Every form at every length, the common case inside repeats.
            after_short = least_from[i + 2].four;
            after_long = cheaper(least_from[i + 3].four, least_from[i + 6].four);
        } else {
            if (near >= 2) {
                after_short = least_over(i + 2, near - 1);
            }
            if (far >= 3) {
                after_long = least_over(i + 3, (far < long_longest ? far : long_longest) - 2);
            }
        }
        if (far > long_longest) {
            cost_fn extended = window.over(i + long_longest + 1, i + far);
            extended_cost[i] = extended;
            after_long = cheaper(after_long, plus(extended, 1));
        } else {
            window.clear();
        }
        if (near >= 2) {
            best = cheaper(best, before_token<4, 1>(after_short));
        }
        if (far >= 3) {
            best = cheaper(best, before_token<2, 2>(after_long));
        }
        spans& here = least_from[i];
        here.one = best;
        here.two = cheaper(best, least_from[i + 1].one);
        here.four = cheaper(here.two, least_from[i + 2].two);
    }
}

// Writes the tokens of a cheapest parse: at each position the first token, by a fixed
// order, whose cost and the cost after it add up to the cost there.
long write_tokens(long n, std::FILE* output, progress& shown)
{
    reset();
    if (n > 0 && put_literal(output, text[0]) != 0) {
        return -1;
    }
    long i = 1;
    unsigned k = 1;
    while (i < n) {
        shown.at(2 * n + i);
        long due = cost_at(cost(i), k);
        long far = found[i].far_length;
        long near = found[i].near_length;
        unsigned k2 = (k + 2) & 15;
        long word2 = k + 2 >= 16 ? 2 : 0;  // the match's bits complete the word
        unsigned k4 = (k + 4) & 15;
        long word4 = k + 4 >= 16 ? 2 : 0;
        long length = 0;
        bool long_form = true;
        if (far > long_longest && 3 + word2 + cost_at(extended_cost[i], k2) == due) {
            // The longest first, then from the shortest up: the scans of a whole run of
            // tokens together cover its bytes at most once.
            long rest = due - 3 - word2;
            length = far;
            if (cost_at(cost(i + far), k2) != rest) {
                length = long_longest + 1;
                while (cost_at(cost(i + length), k2) != rest) {
                    ++length;
                }
            }
        } else {
            for (long l = far < long_longest ? far : long_longest; l >= 3 && length == 0; --l) {
                if (2 + word2 + cost_at(cost(i + l), k2) == due) {
                    length = l;
                }
            }
            for (long l = near; l >= 2 && length == 0; --l) {
                if (1 + word4 + cost_at(cost(i + l), k4) == due) {
                    length = l;
                    long_form = false;
                }
            }
        }
        int written = 0;
        if (length == 0) {
            written = put_literal(output, text[i]);
            length = 1;
            k = (k + 1) & 15;
        } else if (long_form) {
            written = put_long_match(output, length, found[i].far_distance);
            k = k2;
        } else {
            written = put_short_match(output, length, found[i].near_distance);
            k = k4;
        }
        if (written != 0) {
            return -1;
        }
        i += length;
    }
    if (put_end_marker(output) != 0 || finish(output) != 0) {
        return -1;
    }
    return total();
}

}  // namespace

long compress_optimal(std::FILE* input, std::FILE* output)
{
    forget(text_bytes);
    auto n = static_cast<long>(std::fread(text, 1, static_cast<std::size_t>(max_input_bytes), input));
    text_bytes = n;
    std::memset(text + n, 0, word_bytes);
    // Three passes of n steps each; the last step of the last pass is never shown.
    progress shown(3 * n);
    search(n, shown);
    find_costs(n, shown);
    return write_tokens(n, output, shown);
}
