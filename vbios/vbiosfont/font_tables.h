// The screen font tables inside a video BIOS image: where its 8x8, 8x14 and 8x16 tables of
// 256 glyphs lie, and its lists of 9-dot alternate glyphs.
//
// A table is found by two signals, either of which alone would mislead. The BIOS points at it:
// the table's offset is loaded as a 16-bit immediate (MOV reg, imm; the 32-bit form with a zero
// high word; LEA reg, [disp16]; MOV [disp16], imm16) at least twice, the 8x8 table's upper half
// (codes 80h..FFh, 400h on) counting as once, or it stands in the BIOS's table of font pointers
// (the one AX=1130h answers from, found by the 8x8 table's offset and its upper half's side by
// side). And the 256 x H bytes there are glyphs of height H: whether a row is blank depends
// strongly on its row number (glyphs are blank above and below), neighbouring rows repeat, and
// the bytes do not repeat with twice the period. None of this rests on the shapes of any one
// font or code page, so a table whose glyphs were replaced by another font, in another order,
// is found the same way. Readings are then checked against each other: none inside another,
// none that is an 8x8 table's upper half, and two of one height are both named unsure. Where
// nothing points at glyphs of a height, the glyphs alone make a likely table, which is only a
// candidate for --at.
//
// A 9-dot list is looked for where the BIOS finds it (its table of font pointers, right after
// each table, loads next to a table) and checked entry by entry: each entry is its code's glyph
// drawn for 9 dots, so it keeps some of that glyph's rows, and a 00h code ends the list.
//
// No table or list covers the ROM's header, its init entry, its PCI data pointer and structure
// (and the device list PCI 3.0 points at), the flag that its init has run, or runs past the
// image or past FFFFh.
#pragma once

#include <cstdint>

#include "font_file.h"  // font_glyph_count, max_glyph_height, bios_font_heights

constexpr long max_font_tables = 8;
// The 8x8 table's second half, the glyphs of codes 80h..FFh (INT 1Fh's table).
constexpr long upper_half_offset = 128 * 8;
// A table is reached with a 16-bit offset, so it begins and ends within 64 KB.
constexpr long max_table_offset = 0xFFFF;
// The heights of 9-dot lists: one list for the 350-line modes' 8x14 font, one for the 8x16.
constexpr int alternate_heights[] = {14, 16};
constexpr int max_alternate_tables = 4;

// How sure the search is of a table, and so whether put may write it without --at.
enum class certainty {
    sure,        // glyphs of its height that the code or the BIOS's table of font pointers points at
    one_of_two,  // two tables of one height pass: neither is written without --at
    likely,      // glyphs of its height, but nothing in the BIOS points at them: a candidate for --at
};

struct font_table {
    long offset;
    int height;                  // bytes per glyph
    long code_references;        // immediate loads of the offset in the code, outside the table
    long other_references;       // further 16-bit words of the offset's value
    bool upper_half_referenced;  // 8x8: offset + 400h is loaded too
    bool by_hand;                // given with --at, not found
    bool pointed_to;             // named in the BIOS's table of font pointers (as AX=1130h answers)
    certainty sureness;
};

// A list of 9-dot alternate glyphs: entries of a code and H rows, ended by a code of 00h. The
// BIOS draws these over the 8-dot glyphs of those codes in modes with 9-dot characters.
struct alternate_table {
    long offset;
    int height;
    int entries;
    long code_references;
    bool pointed_to;   // named in the BIOS's table of font pointers
    bool after_table;  // begins where the table of its height ends
    bool by_hand;      // given with --at
    bool sure;         // false: two lists of this height pass, and the search cannot tell which
};

// The ROM's own structures, which no table or list may cover.
struct rom_structures {
    long image_bytes;
    long pci_offset;          // -1 without a PCI data structure
    long pci_bytes;           // its length as the structure gives it
    long device_list_offset;  // -1 without one (PCI 3.0's list of device IDs)
    long device_list_bytes;
    long flag_offset;  // -1 unless the init tests a flag that it has run (4 bytes)
};

struct font_search {
    font_table tables[max_font_tables];
    int table_count;
    alternate_table alternates[max_alternate_tables];
    int alternate_count;
    rom_structures structures;
};

// Searches the first image_bytes of the image (one option ROM image) for its font tables and
// their alternate lists. Tables are listed by height, then offset; lists by height.
void find_font_tables(const unsigned char* image, long image_bytes, font_search& found);

// The lists again, for the tables in found now (after tables given by hand): the image is the
// one the last find_font_tables searched. Lists given by hand stay.
void find_alternate_lists(const unsigned char* image, font_search& found);

// The first table of that height, or nullptr.
const font_table* table_of_height(const font_search& found, int height);

// Why a table or list cannot lie where it was found or given.
enum class by_hand_status {
    ok,
    bad_height,
    outside_image,     // begins before the image or ends past it (where later images lie)
    past_64k,          // ends past FFFFh, which no 16-bit offset reaches
    covers_header,     // the signature and the block count
    covers_init,       // the init entry's jump at offset 3
    covers_pci,        // the PCI data pointer, the PCI data structure or its device list
    covers_init_flag,  // the flag that says the init has run
    covers_table,      // another table
    covers_list,       // a 9-dot list
    not_a_list,        // no list of entries ended by a 00h code there
};

// What the bytes [offset, offset + bytes) would cover of the image's structures and of the
// tables and lists in found.
by_hand_status check_placement(const font_search& found, long offset, long bytes);

// Forgets the tables (or lists) of a height, before one is given by hand in their place.
void forget_tables_of_height(font_search& found, int height);
void forget_lists_of_height(font_search& found, int height);

// Takes a table given by hand, when it covers nothing it must not.
by_hand_status add_table_by_hand(font_search& found, long offset, int height, long image_bytes);

// Takes a 9-dot list given by hand: entries of a code and height rows up to a 00h code.
by_hand_status add_list_by_hand(font_search& found, const unsigned char* image, long offset, int height);

// The bytes of the list at offset: its entries and the 00h code that ends it (which may be a
// table's first byte; no other table or list covers the entries).
long alternate_bytes(const alternate_table& list);

// The table as the BIOS loads it in a text mode with 9-dot characters: its glyphs into glyphs
// (256 x its height bytes), then each entry of the list over its code's glyph; replaced (256
// flags, or nullptr) says which codes an entry replaced.
void lay_nine_dot_glyphs(const unsigned char* image, const font_table& table, const alternate_table& list,
                         unsigned char* glyphs, bool* replaced);

// True when the glyphs have the shapes of code page 437, the PC's own order that every VGA
// BIOS's tables come in: 00h and 20h blank, DBh a full block, the line-drawing characters
// B3h..DAh reaching the edges of their cells, and no copies of the Latin capitals among 80h..9Fh
// (as a Cyrillic code page such as 866 has them there).
bool has_cp437_shapes(const unsigned char* glyphs, int height);
