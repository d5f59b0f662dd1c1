#include "optimal_search.h"

#include <cstring>

namespace glyz::optimal {

unsigned char text[max_input_bytes + word_bytes];
longest found[max_input_bytes];

namespace {

constexpr int hash_bits = 16;
constexpr long max_runs = max_input_bytes / 3 + 1;
constexpr long long_run = 4;  // equal bytes from which a run stays out of the trees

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

std::uint64_t load_word(long index)
{
    return glyz::load_word(text + index);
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

long text_bytes = 0;  // of the last run, whose tables are to be cleared

}  // namespace

void take_input(const unsigned char* input, long n)
{
    forget(text_bytes);
    if (n > 0) {
        std::memcpy(text, input, static_cast<std::size_t>(n));
    }
    text_bytes = n;
    std::memset(text + n, 0, word_bytes);
}

void search(long n, progress_meter& shown)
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
        limit = left < short_form.longest ? left : short_form.longest;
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

}  // namespace glyz::optimal
