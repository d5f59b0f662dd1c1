#include "font_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "option_rom.h"

namespace {

// The bytes the search looks at: every offset below 64 KB and the glyphs of a table there.
constexpr long searched_bytes = max_table_offset + 1 + font_glyph_count * max_glyph_height;
constexpr long max_candidates = 8192;

// What glyph data looks like, measured on the 8-pixel-wide console fonts of 8, 14 and 16 lines
// (Debian's 174 of them) and on the tables of SeaBIOS's VGA BIOS, against code and data of the
// option ROMs around them. A font's rows tell their row number through being blank or not
// (0.09..0.21 bits a row at 8 lines, 0.23..0.58 at 14 and 16), a quarter to two thirds of
// neighbouring rows repeat, and reading it with twice its height tells no more.
struct glyph_limits {
    double least_information;  // bits a row that blankness tells of the row number
    double least_coherence;    // share of neighbouring rows inside a glyph that repeat
    double least_edge;         // how much more often the top and bottom rows are blank
};
constexpr glyph_limits limits_8 = {0.06, 0.22, 0.12};
constexpr glyph_limits limits_taller = {0.15, 0.40, 0.25};
// More than this is the regular layout of records, not glyphs.
constexpr double most_information = 0.75;
constexpr double least_zero_share = 0.15;
constexpr double most_zero_share = 0.70;
// Read with twice its height, a font's rows tell their number no better: the period is H.
constexpr double least_period_ratio = 0.9;
// Read in rows of 4 bytes, a font tells at most a third as much (its rows are not records of
// 4 bytes); a table of 32-bit words tells as much.
constexpr long record_bytes = 4;
constexpr double most_record_ratio = 0.6;
constexpr int least_distinct_glyphs = 160;
// A table's weight grows by up to this share with the code's references to it, so that of two
// readings of the same glyphs the one the code points at is taken.
constexpr double reference_weight = 0.2;
constexpr long references_that_count = 4;
// The code reaches a table from more than one place (its mode sets, AX=1130h, the vectors of
// INT 1Fh and 43h; the 8x8 table's upper half counts as one): one load of an offset inside
// glyph data may be any constant, and a word that is no operand of a load any two bytes.
constexpr long least_code_references = 2;

// An alternate list lies next to a table, within this many bytes of its start or end.
constexpr long alternate_reach = 64;

std::uint16_t code_loads[65536];
std::uint16_t word_counts[65536];
// Strided running sums over the searched bytes: entry i counts positions i, i - s, i - 2s, ...
std::int32_t blank_by_height[searched_bytes];
std::int32_t blank_by_double[searched_bytes];
std::int32_t blank_by_record[searched_bytes];
std::int32_t same_by_height[searched_bytes];

struct candidate {
    long offset;
    int height;
    double weight;
    double information;
};
candidate candidates[max_candidates];
long candidate_ends[max_candidates];
double best_weight[max_candidates + 1];
long previous_fit[max_candidates];
bool rejected[max_candidates];

// Whether the word at position at is an immediate operand or displacement that loads or stores
// an offset: MOV r16, imm16 (B8..BF); the same with an operand-size prefix and a 32-bit
// immediate whose high word is 0; LEA r16, [disp16]; MOV word [disp16], imm16.
bool is_code_load(const unsigned char* b, long n, long at)
{
    if (at + 1 >= n) {
        return false;
    }
    if (at >= 1 && b[at - 1] >= 0xB8 && b[at - 1] <= 0xBF) {
        if (at >= 2 && b[at - 2] == 0x66) {
            return at + 3 < n && b[at + 2] == 0 && b[at + 3] == 0;
        }
        return true;
    }
    if (at >= 2 && b[at - 2] == 0x8D && (b[at - 1] & 0xC7) == 0x06) {
        return true;
    }
    return at >= 4 && b[at - 4] == 0xC7 && b[at - 3] == 0x06;
}

void count_all_references(const unsigned char* b, long n)
{
    std::memset(code_loads, 0, sizeof code_loads);
    std::memset(word_counts, 0, sizeof word_counts);
    for (long at = 0; at + 1 < n; ++at) {
        auto value = static_cast<std::size_t>(word_at(b, at));
        if (word_counts[value] < UINT16_MAX) {
            ++word_counts[value];
        }
        if (is_code_load(b, n, at) && code_loads[value] < UINT16_MAX) {
            ++code_loads[value];
        }
    }
}

// The references to value by words at positions outside [from, to).
reference_count references_outside(const unsigned char* b, long n, long value, long from, long to)
{
    reference_count inside = {0, 0};
    for (long at = std::max(0L, from); at + 1 < std::min(n, to); ++at) {
        if (word_at(b, at) == value) {
            ++inside.words;
            inside.code += is_code_load(b, n, at) ? 1 : 0;
        }
    }
    auto v = static_cast<std::size_t>(value);
    return {code_loads[v] - inside.code, word_counts[v] - inside.words};
}

void fill_strided(std::int32_t* sums, long n, long stride, const unsigned char* b, bool same)
{
    for (long i = 0; i < n; ++i) {
        std::int32_t here = same ? (i + 1 < n && b[i] == b[i + 1] ? 1 : 0) : (b[i] == 0 ? 1 : 0);
        sums[i] = here + (i >= stride ? sums[i - stride] : 0);
    }
}

// Of count terms from first on, stride apart.
std::int32_t strided_sum(const std::int32_t* sums, long first, long count, long stride)
{
    long last = first + (count - 1) * stride;
    return sums[last] - (first >= stride ? sums[first - stride] : 0);
}

double binary_entropy(double p)
{
    if (p <= 0 || p >= 1) {
        return 0;
    }
    return -p * std::log2(p) - (1 - p) * std::log2(1 - p);
}

// How many bits a row's blankness tells of its row number, reading the glyphs with the height.
double row_information(const std::int32_t* blank_sums, long offset, long height, long glyphs, double& blank_share,
                       double& edge)
{
    double entropy = 0;
    long blank = 0;
    long first_blank = 0;
    long last_blank = 0;
    for (long row = 0; row < height; ++row) {
        std::int32_t rows_blank = strided_sum(blank_sums, offset + row, glyphs, height);
        blank += rows_blank;
        entropy += binary_entropy(static_cast<double>(rows_blank) / static_cast<double>(glyphs));
        first_blank = row == 0 ? rows_blank : first_blank;
        last_blank = row == height - 1 ? rows_blank : last_blank;
    }
    blank_share = static_cast<double>(blank) / static_cast<double>(glyphs * height);
    edge = static_cast<double>(first_blank + last_blank) / static_cast<double>(2 * glyphs) - blank_share;
    return binary_entropy(blank_share) - entropy / static_cast<double>(height);
}

// The glyph-data measures of the table at offset, or a negative information when it fails them.
double glyph_information(long offset, int height)
{
    const glyph_limits& limit = height == 8 ? limits_8 : limits_taller;
    double blank_share = 0;
    double edge = 0;
    double information = row_information(blank_by_height, offset, height, font_glyph_count, blank_share, edge);
    if (information < limit.least_information || information > most_information || edge < limit.least_edge ||
        blank_share < least_zero_share || blank_share > most_zero_share) {
        return -1;
    }
    long same = 0;
    for (long row = 0; row + 1 < height; ++row) {
        same += strided_sum(same_by_height, offset + row, font_glyph_count, height);
    }
    double coherence = static_cast<double>(same) / static_cast<double>(font_glyph_count * (height - 1));
    double unused_share = 0;
    double unused_edge = 0;
    double doubled =
        row_information(blank_by_double, offset, 2L * height, font_glyph_count / 2, unused_share, unused_edge);
    double records = row_information(blank_by_record, offset, record_bytes, font_glyph_count * height / record_bytes,
                                     unused_share, unused_edge);
    if (coherence < limit.least_coherence || information < least_period_ratio * doubled ||
        records > most_record_ratio * information) {
        return -1;
    }
    return information;
}

int distinct_glyphs(const unsigned char* glyphs, int height)
{
    const unsigned char* order[font_glyph_count];
    for (int c = 0; c < font_glyph_count; ++c) {
        order[c] = glyphs + c * height;
    }
    auto h = static_cast<std::size_t>(height);
    std::sort(order, order + font_glyph_count,
              [h](const unsigned char* a, const unsigned char* b) { return std::memcmp(a, b, h) < 0; });
    int distinct = 1;
    for (int c = 1; c < font_glyph_count; ++c) {
        distinct += std::memcmp(order[c - 1], order[c], h) != 0 ? 1 : 0;
    }
    return distinct;
}

long end_of(const candidate& c)
{
    return c.offset + static_cast<long>(font_glyph_count) * c.height;
}

// The heaviest set of tables that do not overlap (weighted interval scheduling).
void choose_tables(long count, bool* chosen)
{
    std::sort(candidates, candidates + count, [](const candidate& a, const candidate& b) {
        return end_of(a) != end_of(b) ? end_of(a) < end_of(b) : a.offset < b.offset;
    });
    for (long i = 0; i < count; ++i) {
        candidate_ends[i] = end_of(candidates[i]);
    }
    best_weight[0] = 0;
    for (long i = 0; i < count; ++i) {
        previous_fit[i] = std::upper_bound(candidate_ends, candidate_ends + i, candidates[i].offset) - candidate_ends;
        double with = rejected[i] ? -1 : best_weight[previous_fit[i]] + candidates[i].weight;
        best_weight[i + 1] = std::max(best_weight[i], with);
    }
    for (long i = count; i > 0;) {
        if (!rejected[i - 1] && best_weight[i] > best_weight[i - 1]) {
            chosen[i - 1] = true;
            i = previous_fit[i - 1];
        } else {
            --i;
        }
    }
}

long nearest_load_distance(const unsigned char* b, long n, long from_value, long to_value)
{
    long nearest = -1;
    for (long i = 0; i + 1 < n; ++i) {
        if (word_at(b, i) != from_value || !is_code_load(b, n, i)) {
            continue;
        }
        for (long j = 0; j + 1 < n; ++j) {
            if (word_at(b, j) == to_value && is_code_load(b, n, j)) {
                long distance = i > j ? i - j : j - i;
                nearest = nearest < 0 || distance < nearest ? distance : nearest;
            }
        }
    }
    return nearest;
}

// The entries of an alternate list of the height at offset, or -1 when the bytes are not one.
int alternate_entries(const unsigned char* b, long n, long offset, int height)
{
    int entries = 0;
    for (long at = offset; at < n; at += 1 + height) {
        if (b[at] == 0) {
            return entries;
        }
        if (++entries >= font_glyph_count || at + 1 + height >= n) {
            return -1;
        }
    }
    return -1;
}

bool inside_a_table(const font_search& found, long offset)
{
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        if (offset >= table.offset && offset < table.offset + font_glyph_count * table.height) {
            return true;
        }
    }
    return false;
}

// A list's height: from its entries when only one height reads them as a list; else, for a
// list that begins where a table of 14 or 16 lines ends, that table's height (where the first
// VGA BIOSes keep them); else (an empty list reads as either) the height of the table whose
// code references lie nearest to the list's own, as the code that fetches a list fetches its
// table beside it. 0 when nothing tells.
int alternate_height(const unsigned char* b, long n, const font_search& found, long offset, const int* entries)
{
    if (entries[0] < 0 || entries[1] < 0) {
        return entries[0] >= 0 ? 14 : entries[1] >= 0 ? 16 : 0;
    }
    const font_table* t14 = table_of_height(found, 14);
    const font_table* t16 = table_of_height(found, 16);
    if (entries[0] > 0) {
        if (t14 != nullptr && t14->offset + font_glyph_count * 14 == offset) {
            return 14;
        }
        if (t16 != nullptr && t16->offset + font_glyph_count * 16 == offset) {
            return 16;
        }
    }
    long d14 = t14 != nullptr ? nearest_load_distance(b, n, offset, t14->offset) : -1;
    long d16 = t16 != nullptr ? nearest_load_distance(b, n, offset, t16->offset) : -1;
    if ((d14 < 0 && d16 < 0) || d14 == d16) {
        return 0;
    }
    return d16 < 0 || (d14 >= 0 && d14 < d16) ? 14 : 16;
}

void find_alternates(const unsigned char* b, long n, font_search& found)
{
    found.alternate_count = 0;
    long least_distance[2] = {-1, -1};
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        long end = table.offset + font_glyph_count * table.height;
        for (long offset = std::max(0L, table.offset - alternate_reach);
             offset < std::min(n, end + alternate_reach) && offset <= max_table_offset; ++offset) {
            if ((offset >= table.offset && offset < end) || inside_a_table(found, offset) ||
                code_loads[static_cast<std::size_t>(offset)] == 0) {
                continue;
            }
            int entries[2] = {alternate_entries(b, n, offset, 14), alternate_entries(b, n, offset, 16)};
            int height = alternate_height(b, n, found, offset, entries);
            if (height == 0) {
                continue;
            }
            int slot = height == 14 ? 0 : 1;
            const font_table* own = table_of_height(found, height);
            long distance = own != nullptr ? nearest_load_distance(b, n, offset, own->offset) : n;
            distance = distance < 0 ? n : distance;
            bool taken = false;
            for (int a = 0; a < found.alternate_count; ++a) {
                taken = taken || found.alternates[a].offset == offset;
            }
            if (taken || (least_distance[slot] >= 0 && distance >= least_distance[slot])) {
                continue;
            }
            // A nearer list of the same height replaces the one found before.
            int at = found.alternate_count;
            for (int a = 0; a < found.alternate_count; ++a) {
                at = found.alternates[a].height == height ? a : at;
            }
            reference_count refs = references_outside(b, n, offset, offset, offset + 1);
            found.alternates[at] = {offset, height, entries[slot], refs.code};
            found.alternate_count = std::max(found.alternate_count, at + 1);
            least_distance[slot] = distance;
        }
    }
    std::sort(found.alternates, found.alternates + found.alternate_count,
              [](const alternate_table& x, const alternate_table& y) { return x.height < y.height; });
}

void sort_tables(font_search& found)
{
    std::sort(found.tables, found.tables + found.table_count, [](const font_table& a, const font_table& b) {
        return a.height != b.height ? a.height < b.height : a.offset < b.offset;
    });
}

}  // namespace

const font_table* table_of_height(const font_search& found, int height)
{
    for (int t = 0; t < found.table_count; ++t) {
        if (found.tables[t].height == height) {
            return &found.tables[t];
        }
    }
    return nullptr;
}

void find_font_tables(const unsigned char* image, long image_bytes, font_search& found)
{
    found = {};
    count_all_references(image, image_bytes);
    long searched = std::min(image_bytes, searched_bytes);
    long count = 0;
    fill_strided(blank_by_record, searched, record_bytes, image, false);
    for (int height : bios_font_heights) {
        fill_strided(blank_by_height, searched, height, image, false);
        fill_strided(blank_by_double, searched, 2L * height, image, false);
        fill_strided(same_by_height, searched, height, image, true);
        long table_bytes = static_cast<long>(font_glyph_count) * height;
        for (long offset = 0; offset + table_bytes <= searched && offset <= max_table_offset; ++offset) {
            auto value = static_cast<std::size_t>(offset);
            if (code_loads[value] + 1 < least_code_references) {
                continue;
            }
            double information = glyph_information(offset, height);
            if (information < 0 || count == max_candidates) {
                continue;
            }
            reference_count refs = references_outside(image, image_bytes, offset, offset, offset + table_bytes);
            long half = 0;
            if (height == 8 && offset + upper_half_offset <= max_table_offset) {
                long half_value = offset + upper_half_offset;
                half =
                    references_outside(image, image_bytes, half_value, offset, offset + table_bytes).code > 0 ? 1 : 0;
            }
            if (refs.code + half < least_code_references) {
                continue;
            }
            double counted = static_cast<double>(std::min(refs.code + half, references_that_count));
            double weight = information * static_cast<double>(table_bytes) *
                            (1 + reference_weight * counted / static_cast<double>(references_that_count));
            candidates[count++] = {offset, height, weight, information};
        }
    }
    // A choice whose glyphs are mostly alike (a run of one pattern) is no font: weigh again
    // without it.
    std::fill(rejected, rejected + count, false);
    bool chosen[max_candidates];
    for (bool again = true; again;) {
        std::fill(chosen, chosen + count, false);
        choose_tables(count, chosen);
        again = false;
        for (long i = 0; i < count; ++i) {
            if (chosen[i] &&
                distinct_glyphs(image + candidates[i].offset, candidates[i].height) < least_distinct_glyphs) {
                rejected[i] = true;
                again = true;
            }
        }
    }
    for (long i = 0; i < count && found.table_count < max_font_tables; ++i) {
        if (!chosen[i]) {
            continue;
        }
        const candidate& c = candidates[i];
        long end = end_of(c);
        reference_count refs = references_outside(image, image_bytes, c.offset, c.offset, end);
        bool half = c.height == 8 && c.offset + upper_half_offset <= max_table_offset &&
                    references_outside(image, image_bytes, c.offset + upper_half_offset, c.offset, end).code > 0;
        found.tables[found.table_count++] = {c.offset, c.height, refs.code, refs.words - refs.code, half, false};
    }
    sort_tables(found);
    find_alternates(image, image_bytes, found);
}

by_hand_status add_table_by_hand(font_search& found, long offset, int height, long image_bytes)
{
    if (height < 1 || height > max_glyph_height) {
        return by_hand_status::bad_height;
    }
    long end = offset + static_cast<long>(font_glyph_count) * height;
    if (offset < 0 || offset > max_table_offset || end > image_bytes) {
        return by_hand_status::outside_image;
    }
    int kept = 0;
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        long table_end = table.offset + static_cast<long>(font_glyph_count) * table.height;
        bool overlaps = table.offset < end && offset < table_end;
        if (table.by_hand ? !overlaps : (table.height != height && !overlaps)) {
            found.tables[kept++] = table;
        }
    }
    found.table_count = kept;
    if (found.table_count < max_font_tables) {
        found.tables[found.table_count++] = {offset, height, 0, 0, false, true};
    }
    sort_tables(found);
    return by_hand_status::ok;
}

reference_count count_references(const unsigned char* image, long image_bytes, long value)
{
    reference_count refs = {0, 0};
    for (long at = 0; at + 1 < image_bytes; ++at) {
        if (word_at(image, at) == value) {
            ++refs.words;
            refs.code += is_code_load(image, image_bytes, at) ? 1 : 0;
        }
    }
    return refs;
}

namespace {

bool blank_glyph(const unsigned char* glyph, int height)
{
    return std::all_of(glyph, glyph + height, [](unsigned char row) { return row == 0; });
}

// A line-drawing glyph reaches the edge of its cell: its top or bottom row, or its leftmost or
// rightmost column, is lit.
bool reaches_cell_edge(const unsigned char* glyph, int height)
{
    unsigned columns = 0;
    for (int row = 0; row < height; ++row) {
        columns |= glyph[row];
    }
    return glyph[0] != 0 || glyph[height - 1] != 0 || (columns & 0x81U) != 0;
}

}  // namespace

bool has_cp437_shapes(const unsigned char* glyphs, int height)
{
    auto glyph = [glyphs, height](int code) { return glyphs + code * height; };
    if (!blank_glyph(glyph(0x00), height) || !blank_glyph(glyph(0x20), height)) {
        return false;
    }
    if (!std::all_of(glyph(0xDB), glyph(0xDB) + height, [](unsigned char row) { return row == 0xFF; })) {
        return false;
    }
    for (int code = 0xB3; code <= 0xDA; ++code) {
        if (!reaches_cell_edge(glyph(code), height)) {
            return false;
        }
    }
    auto h = static_cast<std::size_t>(height);
    int latin_copies = 0;
    for (int code = 0x80; code <= 0x9F; ++code) {
        for (int latin = 'A'; latin <= 'Z'; ++latin) {
            if (std::memcmp(glyph(code), glyph(latin), h) == 0) {
                ++latin_copies;
                break;
            }
        }
    }
    return latin_copies < 4;
}
