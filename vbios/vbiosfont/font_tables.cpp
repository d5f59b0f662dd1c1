#include "font_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "option_rom.h"
#include "vbios_image.h"

namespace {

// The counts of immediate loads and of all 16-bit words of a value in the image, which the
// search weighs.
struct reference_count {
    long code;   // immediate loads
    long words;  // every occurrence, loads included
};

// The bytes the search looks at: a table must end within 64 KB, where a 16-bit offset reaches.
constexpr long searched_bytes = max_table_offset + 1;
constexpr long max_candidates = 8192;
constexpr long word_values = 65536;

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
// The BIOS's table of font pointers (the one AX=1130h answers from) names a table as surely as
// two loads do: it is found beside the 8x8 table's offset and its upper half's.
constexpr long pointer_table_weight = 2;
constexpr int max_pointer_tables = 16;
constexpr int slots_before = 3;  // the 8x14 table's slot comes before the 8x8 table's
// The upper half's, then the 9x14 list's, the 8x16 table's and the 9x16 list's (or in another
// order, as some BIOSes keep them: the 8x14 and 8x16 tables', then the two lists').
constexpr int slots_after = 6;
constexpr int pointer_slots = slots_before + 1 + slots_after;
// In the order AX=1130h numbers them (BH=02h..07h), relative to the 8x8 table's slot.
constexpr int slot_list_14 = 2;
constexpr int slot_table_16 = 3;
constexpr int slot_list_16 = 4;
constexpr int least_unordered_entries = 2;

// An alternate glyph is its code's glyph drawn for 9 dots: it keeps some of the glyph's rows
// (measured on vendors' lists: at least 3 of 14 or 16, most keep half), where code or text
// read as a list keeps none or one.
constexpr int least_kept_rows_sixths = 1;  // a sixth of the rows, at least
constexpr int max_alternate_entries = 255;
// An alternate list lies next to a table, within this many bytes of its start or end.
constexpr long alternate_reach = 64;

// Every 16-bit word of the image by value, in the order of their positions; and the same for the
// words that immediate loads take. positions[first[v] .. first[v + 1]) are the value v's.
struct word_index {
    std::int32_t first[word_values + 1];
    std::int32_t positions[max_rom_bytes];
};
word_index all_words;
word_index loaded_words;
std::int32_t fill_cursor[word_values];

// Strided running sums over the searched bytes, for each searched height: entry i counts
// positions i, i - s, i - 2s, ...
constexpr int height_count = 3;
std::int32_t blank_by_height[height_count][searched_bytes];
std::int32_t blank_by_double[height_count][searched_bytes];
std::int32_t same_by_height[height_count][searched_bytes];
std::int32_t blank_by_record[searched_bytes];
// zeros_before[i]: the 00h bytes among the first i searched bytes.
std::int32_t zeros_before[searched_bytes + 1];
long searched_now = 0;

struct pointer_table {
    long at;  // the 8x8 table's slot
    int stride;
    long words[pointer_slots];  // -1 past the image
};
pointer_table pointer_tables[max_pointer_tables];
int pointer_table_count = 0;
bool pointer_named[word_values];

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

int height_slot(int height)
{
    return height == 8 ? 0 : height == 14 ? 1 : 2;
}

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

// Both indexes in two passes over the image: a count for each value, then the positions.
void index_words(const unsigned char* b, long n)
{
    for (word_index* index : {&all_words, &loaded_words}) {
        std::fill(index->first, index->first + word_values + 1, 0);
    }
    for (long at = 0; at + 1 < n; ++at) {
        auto value = static_cast<std::size_t>(word_at(b, at));
        ++all_words.first[value + 1];
        loaded_words.first[value + 1] += is_code_load(b, n, at) ? 1 : 0;
    }
    for (word_index* index : {&all_words, &loaded_words}) {
        for (long v = 0; v < word_values; ++v) {
            index->first[v + 1] += index->first[v];
        }
    }
    std::copy(all_words.first, all_words.first + word_values, fill_cursor);
    for (long at = 0; at + 1 < n; ++at) {
        all_words.positions[fill_cursor[word_at(b, at)]++] = static_cast<std::int32_t>(at);
    }
    std::copy(loaded_words.first, loaded_words.first + word_values, fill_cursor);
    for (long at = 0; at + 1 < n; ++at) {
        if (is_code_load(b, n, at)) {
            loaded_words.positions[fill_cursor[word_at(b, at)]++] = static_cast<std::int32_t>(at);
        }
    }
}

long occurrences(const word_index& index, long value)
{
    auto v = static_cast<std::size_t>(value);
    return index.first[v + 1] - index.first[v];
}

// How many of value's words begin at positions from..to - 1.
long occurrences_between(const word_index& index, long value, long from, long to)
{
    auto v = static_cast<std::size_t>(value);
    const std::int32_t* begin = index.positions + index.first[v];
    const std::int32_t* end = index.positions + index.first[v + 1];
    return std::lower_bound(begin, end, to) - std::lower_bound(begin, end, from);
}

// The references to value by words that lie wholly outside [from, to).
reference_count references_outside(long value, long from, long to)
{
    if (value < 0 || value >= word_values) {
        return {0, 0};
    }
    return {occurrences(loaded_words, value) - occurrences_between(loaded_words, value, from, to - 1),
            occurrences(all_words, value) - occurrences_between(all_words, value, from, to - 1)};
}

// The least distance between a load of from_value and a load of to_value, -1 without both.
long nearest_load_distance(long from_value, long to_value)
{
    auto to = static_cast<std::size_t>(to_value);
    const std::int32_t* begin = loaded_words.positions + loaded_words.first[to];
    const std::int32_t* end = loaded_words.positions + loaded_words.first[to + 1];
    if (begin == end) {
        return -1;
    }
    auto from = static_cast<std::size_t>(from_value);
    long nearest = -1;
    for (std::int32_t i = loaded_words.first[from]; i < loaded_words.first[from + 1]; ++i) {
        std::int32_t at = loaded_words.positions[i];
        const std::int32_t* next = std::lower_bound(begin, end, at);
        if (next != end) {
            long d = *next - at;
            nearest = nearest < 0 || d < nearest ? d : nearest;
        }
        if (next != begin) {
            long d = at - *(next - 1);
            nearest = nearest < 0 || d < nearest ? d : nearest;
        }
    }
    return nearest;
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

// The entropy of count blank rows out of total, for the totals the measures divide by (256 or 128
// glyphs, 256 x H / 4 records), each worked out once: the search takes it for millions of rows.
constexpr long max_entropy_total = font_glyph_count * max_glyph_height / 4;
struct entropy_table {
    long total;
    double of[max_entropy_total + 1];
};
entropy_table entropy_tables[8];
int entropy_table_count = 0;

double blank_entropy(long count, long total)
{
    for (int t = 0; t < entropy_table_count; ++t) {
        if (entropy_tables[t].total == total) {
            return entropy_tables[t].of[count];
        }
    }
    if (entropy_table_count == 8 || total > max_entropy_total) {
        return binary_entropy(static_cast<double>(count) / static_cast<double>(total));
    }
    entropy_table& table = entropy_tables[entropy_table_count++];
    table.total = total;
    for (long k = 0; k <= total; ++k) {
        table.of[k] = binary_entropy(static_cast<double>(k) / static_cast<double>(total));
    }
    return table.of[count];
}

bool blank_glyph_at(long offset, int height)
{
    return zeros_before[offset + height] - zeros_before[offset] == height;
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
        entropy += blank_entropy(rows_blank, glyphs);
        first_blank = row == 0 ? rows_blank : first_blank;
        last_blank = row == height - 1 ? rows_blank : last_blank;
    }
    blank_share = static_cast<double>(blank) / static_cast<double>(glyphs * height);
    edge = static_cast<double>(first_blank + last_blank) / static_cast<double>(2 * glyphs) - blank_share;
    return binary_entropy(blank_share) - entropy / static_cast<double>(height);
}

// The glyph-data measures of the table at offset, or a negative information when it fails them
// (or does not lie within the searched bytes).
double glyph_information(long offset, int height)
{
    if (offset < 0 || offset + static_cast<long>(font_glyph_count) * height > searched_now) {
        return -1;
    }
    int slot = height_slot(height);
    const glyph_limits& limit = height == 8 ? limits_8 : limits_taller;
    // The share of blank rows and the edge first, which take two sums, before the rows one by one.
    long table_bytes = static_cast<long>(font_glyph_count) * height;
    double blank_share = static_cast<double>(zeros_before[offset + table_bytes] - zeros_before[offset]) /
                         static_cast<double>(table_bytes);
    std::int32_t top = strided_sum(blank_by_height[slot], offset, font_glyph_count, height);
    std::int32_t bottom = strided_sum(blank_by_height[slot], offset + height - 1, font_glyph_count, height);
    double edge = static_cast<double>(top + bottom) / (2.0 * font_glyph_count) - blank_share;
    if (blank_share < least_zero_share || blank_share > most_zero_share || edge < limit.least_edge) {
        return -1;
    }
    double information = row_information(blank_by_height[slot], offset, height, font_glyph_count, blank_share, edge);
    if (information < limit.least_information || information > most_information || edge < limit.least_edge ||
        blank_share < least_zero_share || blank_share > most_zero_share) {
        return -1;
    }
    long same = 0;
    for (long row = 0; row + 1 < height; ++row) {
        same += strided_sum(same_by_height[slot], offset + row, font_glyph_count, height);
    }
    double coherence = static_cast<double>(same) / static_cast<double>(font_glyph_count * (height - 1));
    double unused_share = 0;
    double unused_edge = 0;
    double doubled =
        row_information(blank_by_double[slot], offset, 2L * height, font_glyph_count / 2, unused_share, unused_edge);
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

bool is_glyph_table(const unsigned char* b, long offset, int height)
{
    return glyph_information(offset, height) >= 0 && distinct_glyphs(b + offset, height) >= least_distinct_glyphs;
}

// Whether the bytes at offset pass the measures of glyphs of a searched height, each measured once.
signed char glyphs_known[height_count][word_values];  // 0 not yet, 1 glyphs, -1 not

bool passes_glyph_measures(long offset, int height)
{
    if (offset < 0 || offset >= word_values) {
        return false;
    }
    signed char& known = glyphs_known[height_slot(height)][static_cast<std::size_t>(offset)];
    if (known == 0) {
        known = glyph_information(offset, height) >= 0 ? 1 : -1;
    }
    return known > 0;
}

// Whether the 256 x 8 bytes at offset are an 8x8 table's glyphs, each offset measured once.
signed char glyph_8_known[word_values];  // 0 not yet, 1 glyphs, -1 not

bool is_glyph_table_8(const unsigned char* b, long offset)
{
    if (offset < 0 || offset >= word_values) {
        return false;
    }
    auto at = static_cast<std::size_t>(offset);
    if (glyph_8_known[at] == 0) {
        glyph_8_known[at] = is_glyph_table(b, offset, 8) ? 1 : -1;
    }
    return glyph_8_known[at] > 0;
}

long table_end(long offset, int height)
{
    return offset + static_cast<long>(font_glyph_count) * height;
}

long end_of(const candidate& c)
{
    return table_end(c.offset, c.height);
}

// The BIOS's tables of font pointers: 16-bit offsets (or far pointers, 4 bytes apart) among
// which stand an 8x8 table's and, next, its upper half's, as AX=1130h hands them out.
void find_pointer_tables(const unsigned char* b, long n)
{
    pointer_table_count = 0;
    std::fill(pointer_named, pointer_named + word_values, false);
    long searched = std::min(n, searched_bytes);
    for (long at = 0; at + 1 < searched && pointer_table_count < max_pointer_tables; ++at) {
        for (int stride : {2, 4}) {
            long value = word_at(b, at);
            if (at + stride + 1 >= n || word_at(b, at + stride) != value + upper_half_offset ||
                !is_glyph_table_8(b, value)) {
                continue;
            }
            pointer_table& table = pointer_tables[pointer_table_count];
            table = {at, stride, {}};
            bool names_taller = false;
            for (int k = 0; k < pointer_slots; ++k) {
                long word = at + static_cast<long>(k - slots_before) * stride;
                table.words[k] = word >= 0 && word + 1 < n ? word_at(b, word) : -1;
                // The slots that AX=1130h answers from, BH=02h..07h, or their like.
                int slot = k - slots_before;
                bool answered = slot == -1 || (slot >= slot_list_14 && slot <= slot_table_16);
                names_taller = names_taller || (answered && (passes_glyph_measures(table.words[k], 14) ||
                                                             passes_glyph_measures(table.words[k], 16)));
            }
            // Two words in glyph rows may read as an offset and its upper half: a table of font
            // pointers names a taller table too.
            if (!names_taller) {
                continue;
            }
            for (int k = 0; k < pointer_slots; ++k) {
                int slot = k - slots_before;
                if (table.words[k] >= 0 && slot >= -1 && slot <= slot_list_16) {
                    pointer_named[table.words[k]] = true;
                }
            }
            ++pointer_table_count;
            break;
        }
    }
}

// The tables and lists of found never cover the ROM's own structures.
bool overlaps(long from, long to, long other_from, long other_to)
{
    return from < other_to && other_from < to;
}

by_hand_status structure_overlap(const rom_structures& rs, long offset, long bytes)
{
    long end = offset + bytes;
    if (offset < 0 || end > rs.image_bytes) {
        return by_hand_status::outside_image;
    }
    if (end > max_table_offset + 1) {
        return by_hand_status::past_64k;
    }
    if (overlaps(offset, end, 0, static_cast<long>(rom_header_bytes))) {
        return by_hand_status::covers_header;
    }
    if (overlaps(offset, end, rom_init_offset, rom_init_offset + 3)) {
        return by_hand_status::covers_init;
    }
    if (rs.pci_offset >= 0 &&
        (overlaps(offset, end, pci_data_pointer_offset, pci_data_pointer_offset + 2) ||
         overlaps(offset, end, rs.pci_offset, rs.pci_offset + rs.pci_bytes) ||
         (rs.device_list_offset >= 0 &&
          overlaps(offset, end, rs.device_list_offset, rs.device_list_offset + rs.device_list_bytes)))) {
        return by_hand_status::covers_pci;
    }
    if (rs.flag_offset >= 0 && overlaps(offset, end, rs.flag_offset, rs.flag_offset + 4)) {
        return by_hand_status::covers_init_flag;
    }
    return by_hand_status::ok;
}

rom_structures structures_of(const unsigned char* b, long n)
{
    rom_structures rs = {n, -1, 0, -1, 0, -1};
    pci_data pci = find_pci_data(b, n);
    if (pci.present) {
        rs.pci_offset = pci.offset;
        // Its length word (at 0Ah), never less than the fields read.
        long length = word_at(b, pci.offset + 0x0A);
        rs.pci_bytes = std::min(std::max(length, pci_data_bytes), n - pci.offset);
        // PCI 3.0 (revision 3 at 0Ch) points at a list of device IDs ended by a 0 word.
        long list = word_at(b, pci.offset + 0x08);
        if (b[pci.offset + 0x0C] >= 3 && list != 0 && pci.offset + list + 1 < n) {
            rs.device_list_offset = pci.offset + list;
            long at = rs.device_list_offset;
            while (at + 1 < n && word_at(b, at) != 0) {
                at += 2;
            }
            rs.device_list_bytes = std::min(at + 2, n) - rs.device_list_offset;
        }
    }
    init_flag flag = find_init_flag(b, n);
    rs.flag_offset = flag.found ? flag.offset : -1;
    return rs;
}

// Where a list's entries (entry_bytes of them) and its ending 00h may lie: the entries over
// nothing of the ROM's and no table or other list, the 00h over nothing of the ROM's (it may be a
// table's first byte, as a BIOS saves a byte that way).
by_hand_status list_placement(const font_search& found, long offset, long entry_bytes)
{
    by_hand_status status = structure_overlap(found.structures, offset, entry_bytes + 1);
    if (status == by_hand_status::ok && entry_bytes > 0) {
        status = check_placement(found, offset, entry_bytes);
    }
    long end = offset + entry_bytes;
    for (int t = 0; t < found.table_count && status == by_hand_status::ok; ++t) {
        const font_table& table = found.tables[t];
        if (end != table.offset && overlaps(end, end + 1, table.offset, table_end(table.offset, table.height))) {
            status = by_hand_status::covers_table;
        }
    }
    return status;
}

// Reading the glyphs at offset - 400h as an 8x8 table that the BIOS points at: then offset is
// that table's upper half, whatever height it reads as.
bool upper_half_of_8x8(long offset)
{
    long table = offset - upper_half_offset;
    return table >= 0 && (occurrences(loaded_words, table) > 0 || pointer_named[table]) &&
           passes_glyph_measures(table, 8);
}

// An 8x8 reading at offset that the BIOS points at only as the table's upper half (its INT 1Fh
// vector and AX=1130h BH=04h), with the table's lower half before it: 400h earlier the bytes read
// as 8x8 glyphs whose code 20h, the space of every code page, is blank, where the reading at
// offset has a glyph there (code A0h of the table, a letter in the BIOS's code page 437).
bool lower_half_before(long offset)
{
    long table = offset - upper_half_offset;
    return table >= 0 && blank_glyph_at(table + 0x20L * 8, 8) && !blank_glyph_at(offset + 0x20L * 8, 8) &&
           passes_glyph_measures(table, 8);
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

const font_table* sure_table_of_height(const font_search& found, int height)
{
    const font_table* only = nullptr;
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        if (table.height == height && (table.sureness == certainty::sure || table.by_hand)) {
            if (only != nullptr) {
                return nullptr;
            }
            only = &table;
        }
    }
    return only;
}

// The entries of a list of the height at offset, checked one by one against the table's glyphs
// of their codes; -1 when the bytes are not such a list, or it would cover what it must not. Where
// the BIOS's table of font pointers names the list, or it follows its table, a quarter of its
// entries may keep none of their glyph's rows, as a vendor's shading blocks B0h..B2h drawn anew
// for 9 dots do; elsewhere every entry must.
enum class list_check { every_entry, most_entries };

int checked_entries(const unsigned char* b, const font_search& found, long offset, int height, const font_table& table,
                    list_check check = list_check::every_entry)
{
    if (offset < 0 || offset >= found.structures.image_bytes) {
        return -1;
    }
    bool seen[font_glyph_count] = {};
    int entries = 0;
    int unlike = 0;
    long at = offset;
    for (; at < found.structures.image_bytes && b[at] != 0; at += 1 + height) {
        int code = b[at];
        if (entries == max_alternate_entries || seen[code] || at + 1 + height >= found.structures.image_bytes) {
            return -1;
        }
        seen[code] = true;
        const unsigned char* glyph = b + table.offset + static_cast<long>(code) * height;
        int kept = 0;
        for (int row = 0; row < height; ++row) {
            kept += b[at + 1 + row] == glyph[row] ? 1 : 0;
        }
        bool like = kept * 6 >= height * least_kept_rows_sixths;
        // The first entry always keeps its glyph's rows: code read as a list is unlike from the start.
        if (!like && (check == list_check::every_entry || entries == 0)) {
            return -1;
        }
        unlike += like ? 0 : 1;
        ++entries;
    }
    if (at >= found.structures.image_bytes || unlike * 4 > entries) {
        return -1;
    }
    return list_placement(found, offset, at - offset) == by_hand_status::ok ? entries : -1;
}

struct list_candidate {
    long offset;
    int height;
    int entries;
    bool pointed_to;
    bool after_table;
    bool loaded;
    long load_distance;  // to a load of its table's offset; for empty lists, which only the code tells apart
};
constexpr int max_list_candidates = 64;
list_candidate list_candidates[max_list_candidates];
int list_candidate_count = 0;

void add_list_candidate(const list_candidate& c)
{
    for (int i = 0; i < list_candidate_count; ++i) {
        list_candidate& known = list_candidates[i];
        if (known.offset == c.offset && known.height == c.height) {
            known.pointed_to = known.pointed_to || c.pointed_to;
            known.after_table = known.after_table || c.after_table;
            known.loaded = known.loaded || c.loaded;
            return;
        }
    }
    if (list_candidate_count < max_list_candidates) {
        list_candidates[list_candidate_count++] = c;
    }
}

// An empty list (one 00h code) reads as either height: the code that fetches a list fetches its
// table beside it, so it takes the height of the table whose loads lie nearest to its own. 0 when
// that does not tell.
int empty_list_height(const font_search& found, long offset, long& distance)
{
    const font_table* t14 = sure_table_of_height(found, 14);
    const font_table* t16 = sure_table_of_height(found, 16);
    long d14 = t14 != nullptr ? nearest_load_distance(offset, t14->offset) : -1;
    long d16 = t16 != nullptr ? nearest_load_distance(offset, t16->offset) : -1;
    if ((d14 < 0 && d16 < 0) || d14 == d16) {
        return 0;
    }
    bool fourteen = d16 < 0 || (d14 >= 0 && d14 < d16);
    distance = fourteen ? d14 : d16;
    return fourteen ? 14 : 16;
}

// The height a list with entries reads as: the one that reads it whole with more entries (a
// 9x16 list's first entry may pass as a 9x14 one, and the other way round), 0 when neither.
int list_height(const unsigned char* b, const font_search& found, long offset, int& entries)
{
    int best = 0;
    entries = -1;
    for (int height : alternate_heights) {
        const font_table* own = sure_table_of_height(found, height);
        int here = own != nullptr ? checked_entries(b, found, offset, height, *own) : -1;
        if (here > entries) {
            best = here > 0 ? height : 0;
            entries = here;
        } else if (here == entries) {
            best = 0;
        }
    }
    return best;
}

// The lists the BIOS reaches: through its table of font pointers, right after each table, and
// loaded by the code next to a table.
void collect_list_candidates(const unsigned char* b, const font_search& found)
{
    list_candidate_count = 0;
    long n = found.structures.image_bytes;
    const font_table* t14 = sure_table_of_height(found, 14);
    const font_table* t16 = sure_table_of_height(found, 16);
    for (int p = 0; p < pointer_table_count; ++p) {
        const pointer_table& table = pointer_tables[p];
        // In AX=1130h's order the slots say the heights; an empty list (one 00h code, which may be
        // a table's first byte) has nothing else to tell it by.
        long first = table.words[slots_before - 1];
        bool in_order = ((t16 != nullptr && first == t16->offset) || (t14 != nullptr && first == t14->offset)) &&
                        (t16 == nullptr || table.words[slot_table_16 + slots_before] == t16->offset);
        for (int slot = slot_list_14; slot < slots_after; ++slot) {
            long value = table.words[slot + slots_before];
            if (value < 0 || value >= n) {
                continue;
            }
            if (in_order && slot > slot_list_16) {
                continue;
            }
            if (in_order && slot != slot_table_16) {
                int height = slot == slot_list_14 ? 14 : 16;
                const font_table* own = sure_table_of_height(found, height);
                int entries =
                    own != nullptr ? checked_entries(b, found, value, height, *own, list_check::most_entries) : -1;
                bool empty = own != nullptr && b[value] == 0 &&
                             structure_overlap(found.structures, value, 1) == by_hand_status::ok;
                if (entries > 0 || empty) {
                    add_list_candidate({value, height, std::max(entries, 0), true, false, false, 0});
                }
                continue;
            }
            // In another order a slot may be a table's or anything's: only a list of more than one
            // entry tells itself apart.
            int entries = 0;
            int height = in_order ? 0 : list_height(b, found, value, entries);
            if (height != 0 && entries >= least_unordered_entries) {
                add_list_candidate({value, height, entries, true, false, false, 0});
            }
        }
    }
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        if (table.height != 14 && table.height != 16) {
            continue;
        }
        const font_table* own = sure_table_of_height(found, table.height);
        long end = table_end(table.offset, table.height);
        int entries =
            own == &table ? checked_entries(b, found, end, table.height, table, list_check::most_entries) : -1;
        if (entries > 0) {
            add_list_candidate({end, table.height, entries, false, true, false, 0});
        }
    }
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        long end = table_end(table.offset, table.height);
        for (long offset = std::max(0L, table.offset - alternate_reach); offset < std::min(n, end + alternate_reach);
             ++offset) {
            if ((offset >= table.offset && offset < end) || occurrences(loaded_words, offset) == 0) {
                continue;
            }
            if (b[offset] == 0) {
                long distance = 0;
                int height = empty_list_height(found, offset, distance);
                if (height != 0 && check_placement(found, offset, 1) == by_hand_status::ok) {
                    add_list_candidate({offset, height, 0, false, false, true, distance});
                }
                continue;
            }
            // A list with entries lies beside the table of its own height.
            int entries = 0;
            int height = list_height(b, found, offset, entries);
            if (height == table.height) {
                add_list_candidate({offset, height, entries, false, false, true, 0});
            }
        }
    }
}

// Of a height's candidates: those its table of font pointers names; else every list with entries
// (two that disagree are both unsure); else the empty list loaded nearest to its table.
void choose_lists(font_search& found)
{
    // A list read as both heights is the one that reads it with more entries.
    for (int i = 0; i < list_candidate_count; ++i) {
        for (int j = 0; j < list_candidate_count; ++j) {
            list_candidate& a = list_candidates[i];
            const list_candidate& b = list_candidates[j];
            if (a.offset == b.offset && a.height != b.height && a.entries < b.entries) {
                a.height = 0;
            }
        }
    }
    for (int height : alternate_heights) {
        bool named = false;
        bool with_entries = false;
        for (int i = 0; i < list_candidate_count; ++i) {
            const list_candidate& c = list_candidates[i];
            named = named || (c.height == height && c.pointed_to);
            with_entries = with_entries || (c.height == height && c.entries > 0);
        }
        int first = found.alternate_count;
        const list_candidate* nearest_empty = nullptr;
        for (int i = 0; i < list_candidate_count; ++i) {
            const list_candidate& c = list_candidates[i];
            if (c.height != height || (named && !c.pointed_to) || (!named && with_entries && c.entries == 0)) {
                continue;
            }
            if (!named && !with_entries) {
                if (nearest_empty == nullptr || c.load_distance < nearest_empty->load_distance) {
                    nearest_empty = &c;
                }
                continue;
            }
            if (found.alternate_count < max_alternate_tables) {
                reference_count refs = references_outside(c.offset, c.offset, c.offset + 1);
                found.alternates[found.alternate_count++] = {c.offset,     c.height,      c.entries, refs.code,
                                                             c.pointed_to, c.after_table, false,     true};
            }
        }
        if (nearest_empty != nullptr && found.alternate_count < max_alternate_tables) {
            const list_candidate& c = *nearest_empty;
            reference_count refs = references_outside(c.offset, c.offset, c.offset + 1);
            found.alternates[found.alternate_count++] = {c.offset,     c.height,      0,     refs.code,
                                                         c.pointed_to, c.after_table, false, true};
        }
        for (int a = first; a < found.alternate_count && found.alternate_count - first > 1; ++a) {
            found.alternates[a].sure = false;
        }
    }
}

void sort_tables(font_search& found)
{
    std::sort(found.tables, found.tables + found.table_count, [](const font_table& a, const font_table& b) {
        return a.height != b.height ? a.height < b.height : a.offset < b.offset;
    });
}

void sort_lists(font_search& found)
{
    std::sort(found.alternates, found.alternates + found.alternate_count,
              [](const alternate_table& x, const alternate_table& y) {
                  return x.height != y.height ? x.height < y.height : x.offset < y.offset;
              });
}

// The evidence that the BIOS points at a table of the height at offset: its loads outside it,
// its upper half's loads for the 8x8 table, and its table of font pointers.
struct table_evidence {
    reference_count refs;
    bool half;
    bool pointed;
    long weight() const { return refs.code + (half ? 1 : 0) + (pointed ? pointer_table_weight : 0); }
};

// At most what evidence_for finds, in a few lookups: every load of the offset and its upper half.
long most_evidence(long offset, int height)
{
    bool half = height == 8 && offset + upper_half_offset < word_values &&
                occurrences(loaded_words, offset + upper_half_offset) > 0;
    return occurrences(loaded_words, offset) + (half ? 1 : 0) + (pointer_named[offset] ? pointer_table_weight : 0);
}

table_evidence evidence_for(long offset, int height)
{
    long end = table_end(offset, height);
    table_evidence e = {references_outside(offset, offset, end), false, pointer_named[offset]};
    if (height == 8 && offset + upper_half_offset <= max_table_offset) {
        e.half = references_outside(offset + upper_half_offset, offset, end).code > 0;
    }
    return e;
}

// Where the code points at nothing of a height, the glyphs alone: 20h blank and 21h..7Eh drawn, as
// every code page has them, and the measures of glyph data.
constexpr int max_likely_per_height = 2;
// Readings that pass the measures are counted for their distinct glyphs at most this often, so
// that bytes made to pass them everywhere cost no more than an image.
constexpr int max_likely_readings = 256;

void find_likely_tables(const unsigned char* b, font_search& found, int height)
{
    long table_bytes = static_cast<long>(font_glyph_count) * height;
    auto blank = [height](long at) { return blank_glyph_at(at, height); };
    int added = 0;
    long best_offset[max_likely_per_height] = {};
    double best_information[max_likely_per_height] = {};
    int readings = 0;
    for (long offset = 0; offset + table_bytes <= searched_now && readings < max_likely_readings; ++offset) {
        if (!blank(offset + 0x20L * height)) {
            continue;
        }
        bool drawn = true;
        for (long code = 0x21; code <= 0x7E && drawn; ++code) {
            drawn = !blank(offset + code * height);
        }
        if (!drawn) {
            continue;
        }
        double information = glyph_information(offset, height);
        if (information < 0 || check_placement(found, offset, table_bytes) != by_hand_status::ok ||
            (height != 8 && upper_half_of_8x8(offset)) || ++readings > max_likely_readings ||
            distinct_glyphs(b + offset, height) < least_distinct_glyphs) {
            continue;
        }
        // Of overlapping readings, the one that tells the most.
        int slot = -1;
        for (int i = 0; i < added; ++i) {
            if (overlaps(offset, offset + table_bytes, best_offset[i], best_offset[i] + table_bytes)) {
                slot = information > best_information[i] ? i : max_likely_per_height;
            }
        }
        if (slot < 0 && added < max_likely_per_height) {
            slot = added++;
        }
        if (slot >= 0 && slot < max_likely_per_height) {
            best_offset[slot] = offset;
            best_information[slot] = information;
        }
    }
    for (int i = 0; i < added && found.table_count < max_font_tables; ++i) {
        reference_count refs = references_outside(best_offset[i], best_offset[i], best_offset[i] + table_bytes);
        found.tables[found.table_count++] = {best_offset[i], height, refs.code, refs.words - refs.code,
                                             false,          false,  false,     certainty::likely};
    }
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
    image_bytes = std::clamp(image_bytes, 0L, max_rom_bytes);
    found.structures = structures_of(image, image_bytes);
    index_words(image, image_bytes);
    searched_now = std::min(image_bytes, searched_bytes);
    fill_strided(blank_by_record, searched_now, record_bytes, image, false);
    zeros_before[0] = 0;
    for (long i = 0; i < searched_now; ++i) {
        zeros_before[i + 1] = zeros_before[i] + (image[i] == 0 ? 1 : 0);
    }
    for (int height : bios_font_heights) {
        int slot = height_slot(height);
        fill_strided(blank_by_height[slot], searched_now, height, image, false);
        fill_strided(blank_by_double[slot], searched_now, 2L * height, image, false);
        fill_strided(same_by_height[slot], searched_now, height, image, true);
    }
    std::fill(glyph_8_known, glyph_8_known + word_values, 0);
    std::fill(&glyphs_known[0][0], &glyphs_known[0][0] + sizeof glyphs_known, 0);
    find_pointer_tables(image, image_bytes);
    long count = 0;
    for (int height : bios_font_heights) {
        long table_bytes = static_cast<long>(font_glyph_count) * height;
        for (long offset = 0; offset + table_bytes <= searched_now && count < max_candidates; ++offset) {
            if (most_evidence(offset, height) < least_code_references) {
                continue;
            }
            // The references first: they take a few lookups, the glyph measures a pass over rows.
            table_evidence e = evidence_for(offset, height);
            if (e.weight() < least_code_references ||
                structure_overlap(found.structures, offset, table_bytes) != by_hand_status::ok) {
                continue;
            }
            long at = offset;
            if (height == 8 && lower_half_before(offset)) {
                at = offset - upper_half_offset;  // the table, whose upper half the BIOS points at
                e = evidence_for(at, height);
                e.half = true;
            }
            double information = glyph_information(at, height);
            if (information < 0 || upper_half_of_8x8(at)) {
                continue;
            }
            double counted = static_cast<double>(std::min(e.weight(), references_that_count));
            double weight = information * static_cast<double>(table_bytes) *
                            (1 + reference_weight * counted / static_cast<double>(references_that_count));
            candidates[count++] = {at, height, weight, information};
        }
    }
    // A choice whose glyphs are mostly alike (a run of one pattern) is no font: weigh again
    // without it.
    std::fill(rejected, rejected + count, false);
    static bool chosen[max_candidates];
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
    int of_height[height_count] = {};
    for (long i = 0; i < count && found.table_count < max_font_tables; ++i) {
        if (!chosen[i]) {
            continue;
        }
        const candidate& c = candidates[i];
        table_evidence e = evidence_for(c.offset, c.height);
        found.tables[found.table_count++] = {c.offset, c.height, e.refs.code, e.refs.words - e.refs.code,
                                             e.half,   false,    e.pointed,   certainty::sure};
        ++of_height[height_slot(c.height)];
    }
    // Two tables of one height: the search cannot tell which one the BIOS draws from.
    for (int t = 0; t < found.table_count; ++t) {
        if (of_height[height_slot(found.tables[t].height)] > 1) {
            found.tables[t].sureness = certainty::one_of_two;
        }
    }
    for (int height : bios_font_heights) {
        if (of_height[height_slot(height)] == 0) {
            find_likely_tables(image, found, height);
        }
    }
    sort_tables(found);
    find_alternate_lists(image, found);
}

void find_alternate_lists(const unsigned char* image, font_search& found)
{
    int kept = 0;
    for (int a = 0; a < found.alternate_count; ++a) {
        if (found.alternates[a].by_hand) {
            found.alternates[kept++] = found.alternates[a];
        }
    }
    found.alternate_count = kept;
    collect_list_candidates(image, found);
    choose_lists(found);
    sort_lists(found);
}

long alternate_bytes(const alternate_table& list)
{
    return static_cast<long>(list.entries) * (1 + list.height) + 1;
}

void lay_nine_dot_glyphs(const unsigned char* image, const font_table& table, const alternate_table& list,
                         unsigned char* glyphs, bool* replaced)
{
    auto h = static_cast<std::size_t>(table.height);
    std::memcpy(glyphs, image + table.offset, font_glyph_count * h);
    if (replaced != nullptr) {
        std::fill(replaced, replaced + font_glyph_count, false);
    }
    for (int e = 0; e < list.entries; ++e) {
        const unsigned char* entry = image + list.offset + static_cast<long>(e) * (1 + table.height);
        std::memcpy(glyphs + entry[0] * h, entry + 1, h);
        if (replaced != nullptr) {
            replaced[entry[0]] = true;
        }
    }
}

by_hand_status check_placement(const font_search& found, long offset, long bytes)
{
    by_hand_status status = structure_overlap(found.structures, offset, bytes);
    if (status != by_hand_status::ok) {
        return status;
    }
    for (int t = 0; t < found.table_count; ++t) {
        const font_table& table = found.tables[t];
        if (overlaps(offset, offset + bytes, table.offset, table_end(table.offset, table.height))) {
            return by_hand_status::covers_table;
        }
    }
    for (int a = 0; a < found.alternate_count; ++a) {
        const alternate_table& list = found.alternates[a];
        // Its entries, and its ending 00h unless that is where a table begins.
        long end = list.offset + alternate_bytes(list) - 1;
        if (overlaps(offset, offset + bytes, list.offset, end) ||
            (end != offset && overlaps(offset, offset + bytes, end, end + 1))) {
            return by_hand_status::covers_list;
        }
    }
    return by_hand_status::ok;
}

void forget_tables_of_height(font_search& found, int height)
{
    int kept = 0;
    for (int t = 0; t < found.table_count; ++t) {
        if (found.tables[t].by_hand || found.tables[t].height != height) {
            found.tables[kept++] = found.tables[t];
        }
    }
    found.table_count = kept;
}

void forget_lists_of_height(font_search& found, int height)
{
    int kept = 0;
    for (int a = 0; a < found.alternate_count; ++a) {
        if (found.alternates[a].by_hand || found.alternates[a].height != height) {
            found.alternates[kept++] = found.alternates[a];
        }
    }
    found.alternate_count = kept;
}

by_hand_status add_table_by_hand(font_search& found, long offset, int height, long image_bytes)
{
    if (height < 1 || height > max_glyph_height) {
        return by_hand_status::bad_height;
    }
    found.structures.image_bytes = std::min(found.structures.image_bytes, image_bytes);
    forget_tables_of_height(found, height);
    by_hand_status status = check_placement(found, offset, static_cast<long>(font_glyph_count) * height);
    if (status != by_hand_status::ok) {
        return status;
    }
    if (found.table_count < max_font_tables) {
        found.tables[found.table_count++] = {offset, height, 0, 0, false, true, false, certainty::sure};
    }
    sort_tables(found);
    return by_hand_status::ok;
}

by_hand_status add_list_by_hand(font_search& found, const unsigned char* image, long offset, int height)
{
    if (height != 14 && height != 16) {
        return by_hand_status::bad_height;
    }
    long n = found.structures.image_bytes;
    if (offset < 0 || offset >= n) {
        return by_hand_status::outside_image;
    }
    forget_lists_of_height(found, height);
    // Given by hand, a list is read as the BIOS reads it: entries up to a 00h code.
    long at = offset;
    int entries = 0;
    while (at < n && image[at] != 0 && entries < max_alternate_entries) {
        at += 1 + height;
        ++entries;
    }
    if (at >= n || image[at] != 0) {
        return by_hand_status::not_a_list;
    }
    by_hand_status status = list_placement(found, offset, at - offset);
    if (status != by_hand_status::ok) {
        return status;
    }
    if (found.alternate_count < max_alternate_tables) {
        reference_count refs = references_outside(offset, offset, offset + 1);
        found.alternates[found.alternate_count++] = {offset, height, entries, refs.code, false, false, true, true};
    }
    sort_lists(found);
    return by_hand_status::ok;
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
