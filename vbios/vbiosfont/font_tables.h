// The screen font tables inside a video BIOS image: where its 8x8, 8x14 and 8x16 tables of
// 256 glyphs lie, and its lists of 9-dot alternate glyphs.
//
// A table is found by two signals, either of which alone would mislead. The code points at it:
// the table's offset is loaded as a 16-bit immediate (MOV reg, imm; the 32-bit form with a zero
// high word; LEA reg, [disp16]; MOV [disp16], imm16) at least twice, and the 8x8 table's upper
// half (codes 80h..FFh, 400h on) counts as once. And the 256 x H bytes there are glyphs of height H:
// whether a row is blank depends strongly on its row number (glyphs are blank above and
// below), neighbouring rows repeat, and the bytes do not repeat with twice the period. None of
// this rests on the shapes of any one font or code page, so a table whose glyphs were replaced
// by another font, in another order, is found the same way.
#pragma once

#include <cstdint>

#include "font_file.h"  // font_glyph_count, max_glyph_height, bios_font_heights

constexpr long max_font_tables = 8;
// The 8x8 table's second half, the glyphs of codes 80h..FFh (INT 1Fh's table).
constexpr long upper_half_offset = 128 * 8;
// A table is reached with a 16-bit offset, so it begins below 64 KB.
constexpr long max_table_offset = 0xFFFF;

struct font_table {
    long offset;
    int height;                  // bytes per glyph
    long code_references;        // immediate loads of the offset in the code, outside the table
    long other_references;       // further 16-bit words of the offset's value
    bool upper_half_referenced;  // 8x8: offset + 400h is loaded too
    bool by_hand;                // given with --at, not found
};

// A list of 9-dot alternate glyphs: entries of a code and H rows, ended by a code of 00h. The
// BIOS draws these over the 8-dot glyphs of those codes in modes with 9-dot characters.
struct alternate_table {
    long offset;
    int height;
    int entries;
    long code_references;
};

struct font_search {
    font_table tables[max_font_tables];
    int table_count;
    alternate_table alternates[2];  // at most one for each of 14 and 16
    int alternate_count;
};

// Searches the first image_bytes of the image (one option ROM image) for its font tables and
// their alternate lists. Tables are listed by height, then offset.
void find_font_tables(const unsigned char* image, long image_bytes, font_search& found);

// The first table of that height, or nullptr.
const font_table* table_of_height(const font_search& found, int height);

enum class by_hand_status { ok, bad_height, outside_image };

// Takes a table given by hand: it replaces any found table of its height and any table it
// overlaps. The table must lie inside the image and begin below 64 KB.
by_hand_status add_table_by_hand(font_search& found, long offset, int height, long image_bytes);

// True when the glyphs have the shapes of code page 437, the PC's own order that every VGA
// BIOS's tables come in: 00h and 20h blank, DBh a full block, the line-drawing characters
// B3h..DAh reaching the edges of their cells, and no copies of the Latin capitals among 80h..9Fh
// (as a Cyrillic code page such as 866 has them there).
bool has_cp437_shapes(const unsigned char* glyphs, int height);

// The counts of immediate loads and of all 16-bit words of every value in the image, which
// the search weighs; exposed for the tests.
struct reference_count {
    long code;   // immediate loads
    long words;  // every occurrence, loads included
};
reference_count count_references(const unsigned char* image, long image_bytes, long value);
