#include "optimal_parser.h"

#include "cost_algebra.h"
#include "optimal_search.h"
#include "packed_stream.h"

// Three passes over the whole input, held in memory, in three rooms:
//  1. search (optimal_search), first to last: at each position the longest match within the
//     window and the longest near one;
//  2. costs (the algebra in cost_algebra.h, the pass here), last to first: for each
//     position and each count k of control bits already in the open word (0..15), the fewest
//     bytes the rest of the stream can take;
//  3. writing (here), first to last: at each position a token that leads to that fewest.

namespace glyz {

using namespace optimal;

namespace {

constexpr long positions = max_input_bytes + 1;  // 0..n, where n is the end of the input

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

void find_costs(long n, progress_meter& shown)
{
    for (long j = n; j < n + 3; ++j) {
        least_from[j] = {end_of_stream, end_of_stream, end_of_stream};
    }
    window_least window;
    for (long i = n - 1; i >= 1; --i) {
        shown.at(2 * n - i);
        cost_fn best = before<literal_token>(cost(i + 1));
        long far = found[i].far_length;
        long near = found[i].near_length;
        // The least costs after a short match (any length 2..near, the same size), and after
        // a long one: lengths 3..9 cost the same, and 10..256 with the extra byte one more.
        cost_fn after_short = 0;
        cost_fn after_long = 0;
        if (near == short_form.longest && far > long_form.longest) {
            // Every form at every length, the common case inside repeats: the four lengths
            // of the short form and the seven of the long one, as spans.
            static_assert(short_form.longest - short_form.shortest + 1 == 4);
            static_assert(long_form.longest - long_form.shortest + 1 == 7);
            after_short = least_from[i + short_form.shortest].four;
            after_long = cheaper(least_from[i + long_form.shortest].four, least_from[i + long_form.longest - 3].four);
        } else {
            if (near >= short_form.shortest) {
                after_short = least_over(i + short_form.shortest, near - short_form.shortest + 1);
            }
            if (far >= long_form.shortest) {
                long longest = far < long_form.longest ? far : long_form.longest;
                after_long = least_over(i + long_form.shortest, longest - long_form.shortest + 1);
            }
        }
        if (far > long_form.longest) {
            cost_fn extended = window.over(i + extended_form.shortest, i + far);
            extended_cost[i] = extended;
            after_long = cheaper(after_long, plus(extended, extended_form.data_bytes - long_form.data_bytes));
        } else {
            window.clear();
        }
        if (near >= short_form.shortest) {
            best = cheaper(best, before<short_match_token>(after_short));
        }
        if (far >= long_form.shortest) {
            best = cheaper(best, before<long_match_token>(after_long));
        }
        spans& here = least_from[i];
        here.one = best;
        here.two = cheaper(best, least_from[i + 1].one);
        here.four = cheaper(here.two, least_from[i + 2].two);
    }
}

// Writes the tokens of a cheapest parse: at each position the first token, by a fixed
// order, whose cost and the cost after it add up to the cost there.
long write_tokens(long n, const byte_sink& output, progress_meter& shown)
{
    group_writer writer;
    start(writer, output);
    if (n > 0) {
        put_literal(writer, text[0]);
    }
    long i = 1;
    unsigned k = literal_form.control_bits;
    while (i < n) {
        if (shown.is_due(2 * n + i)) [[unlikely]] {
            // A failed write ends the run before the next line is shown: nothing after it
            // could be written either.
            if (write_failed(writer)) {
                return write_failure(writer);
            }
            shown.tell(2 * n + i);
        }
        long due = cost_at(cost(i), k);
        long far = found[i].far_length;
        long near = found[i].near_length;
        unsigned k_long = (k + long_form.control_bits) & 15;
        long word_long = k + long_form.control_bits >= 16 ? 2 : 0;  // the match's bits complete the word
        unsigned k_short = (k + short_form.control_bits) & 15;
        long word_short = k + short_form.control_bits >= 16 ? 2 : 0;
        long length = 0;
        bool in_long_form = true;
        if (far > long_form.longest &&
            extended_form.data_bytes + word_long + cost_at(extended_cost[i], k_long) == due) {
            // The longest first, then from the shortest up: the scans of a whole run of
            // tokens together cover its bytes at most once.
            long rest = due - extended_form.data_bytes - word_long;
            length = far;
            if (cost_at(cost(i + far), k_long) != rest) {
                length = extended_form.shortest;
                while (cost_at(cost(i + length), k_long) != rest) {
                    ++length;
                }
            }
        } else {
            for (long l = far < long_form.longest ? far : long_form.longest; l >= long_form.shortest && length == 0;
                 --l) {
                if (long_form.data_bytes + word_long + cost_at(cost(i + l), k_long) == due) {
                    length = l;
                }
            }
            for (long l = near; l >= short_form.shortest && length == 0; --l) {
                if (short_form.data_bytes + word_short + cost_at(cost(i + l), k_short) == due) {
                    length = l;
                    in_long_form = false;
                }
            }
        }
        if (length == 0) {
            put_literal(writer, text[i]);
            length = 1;
            k = (k + literal_form.control_bits) & 15;
        } else if (in_long_form) {
            put_long_match(writer, length, found[i].far_distance);
            k = k_long;
        } else {
            put_short_match(writer, length, found[i].near_distance);
            k = k_short;
        }
        i += length;
    }
    put_end_marker(writer);
    if (finish(writer) != 0) {
        return write_failure(writer);
    }
    return total(writer);
}

}  // namespace

long compress_optimal(const unsigned char* input, long length, const byte_sink& output, progress_sink progress)
{
    if (length < 0 || length > max_input_bytes) {
        return pack_input_too_long;
    }
    long n = length;
    take_input(input, n);
    // Three passes of n steps each; the last step of the last pass is never shown.
    progress_meter shown{progress, 3 * n};
    search(n, shown);
    find_costs(n, shown);
    return write_tokens(n, output, shown);
}

}  // namespace glyz
