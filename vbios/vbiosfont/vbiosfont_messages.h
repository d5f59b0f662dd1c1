// Every text vbiosfont prints, in one table.
#pragma once

struct vbiosfont_texts {
    const char* bad_height;    // %s: the height as given
    const char* no_list_of;    // %s: the image's name; %d: the height
    const char* nine_dot_got;  // %s: the font's name; %d, %d, %04lX: the entries, the list's height and offset
    const char* bad_at;        // %s: the --at argument
    const char* at_outside;    // %s: the --at argument; %ld: the image's bytes
    const char* at_refused;    // %s: the --at argument, why
    const char* past_64k;
    const char* covers_header;
    const char* covers_init;
    const char* covers_pci;
    const char* covers_init_flag;
    const char* covers_table;
    const char* covers_list;
    const char* not_a_list;
    const char* cannot_read;     // %s: the image's name, the system's reason
    const char* read_failed;     // %s: the image's name
    const char* not_regular;     // %s: the image's name
    const char* too_large;       // %s: the image's name
    const char* not_option_rom;  // %s: the image's name
    const char* cut_short;       // %s: the image's name; %ld: the header's bytes, the file's
    // find
    const char* image;            // %s: the name; %ld: blocks, bytes
    const char* image_pci;        // %04X: vendor and device
    const char* image_at;         // %lX: where the image begins in the file
    const char* image_more;       // %ld: the bytes after the first image
    const char* image_padding;    // %ld, %02X: the bytes of padding after the image, their value
    const char* dump_offset;      // %s: the file's name; %lX: where the image begins in it
    const char* dump_copies;      // %s: the file's name; %d: how often the image is in it
    const char* dump_half;        // %s, %s, %s: the file's name, even or odd, the other
    const char* dump_not_packed;  // %s: the file's name
    const char* image_end;
    const char* table;  // %d: height; %04lX: offset; %d: glyphs
    const char* by_hand;
    const char* code_reference;   // %ld: 1
    const char* code_references;  // %ld: the count
    const char* pointed_to;
    const char* after_table;  // %d: the height
    const char* kept_rows;
    const char* one_of_two;       // %d: the height
    const char* likely;           // %d, %04lX: the height, the offset
    const char* list_one_of_two;  // %d: the height
    const char* upper_half;       // %04lX: the 8x8 table's offset + 400h
    const char* cp437_shapes;
    const char* other_shapes;
    const char* alternate;  // %d: height; %04lX: offset
    const char* alternate_empty;
    const char* alternate_glyphs;  // %d: entries
    const char* line_end;
    const char* flag_set;      // %04lX: the flag's offset
    const char* flag_clear;    // %04lX: the flag's offset
    const char* bad_sum;       // %02X: the sum
    const char* pci_length;    // %ld: the header's blocks, the PCI data structure's
    const char* no_tables;     // %s: the image's name
    const char* fonts_packed;  // %s: the image's name
    // show, get, put
    const char* no_table_of;         // %s: the image's name; %d: the height
    const char* same_as_image;       // %s: the output's name
    const char* same_as_font;        // %s: the output's name
    const char* cannot_create;       // %s: the output's name, the system's reason
    const char* is_standard_output;  // the reason when the output is standard output
    const char* write_failed;        // %s: the output's name
    const char* drawn;               // %s: the picture's name; %d: tables; %ld: width, height
    const char* got_raw;             // %s: the font's name; %d: height; %04lX: offset
    const char* got_sheet;           // %s: the font's name; %d: height; %04lX: offset
    const char* got_plain;           // %s: the font's name; %d: height; %04lX: offset
    const char* got_table;           // %s: the font's name; %d: height; %04lX: offset; %s: the code page
    const char* got_own_order;       // %s: the font's name; %d: height; %04lX: offset
    const char* got_no_conversion;   // %s: the font's name; %d: height; %04lX: offset; %s: the code page
    const char* no_conversion;       // get: %s: the code page named
    const char* swapped_hint;        // after the reason when a font is an option ROM
    const char* two_fonts;           // %s, %s: two fonts' names; %d: their height
    const char* post_init;           // %s: the image's name; %04lX: the flag's offset
    const char* not_summed;          // %s: the image's name; %02X: the sum
    const char* entry_returns;       // %s: the image's name; %02X: the byte at offset 3
    const char* bytes_after;  // %s: the image's name; %ld, %lX, %lX: the bytes after it, where they and the data begin
    const char* start_from;   // after flag_set, post_init and not_summed
    const char* last_byte_taken;  // %s: the image's name; %04lX: the last byte's offset
    const char* replaced;         // %d: height; %04lX: offset; %s, %s: the font's name, how it was laid out
    const char* emptied;          // %d: height; %04lX: offset; %d: entries
    const char* two_tables;       // %s: the image's name; %d: height; %04lX, %04lX: offsets; %d: height
    const char* likely_table;     // %s: the image's name; %d, %04lX, %d, %04lX: height, offset, height, offset
    const char* two_lists;        // %s: the image's name; %d: height; %04lX, %04lX: offsets; %d: height
    const char* put_done;         // %s: the output's name; %ld: bytes; %04lX, %02X: the last byte's offset, value
    const char* is_packed;        // %s, %s, %s: the image's name, the routine, the name again
    const char* not_unpacked;     // %s, %s: the image's name, why
    const char* unpacked;         // %s: the output; %ld, %ld, %ld: packed blocks, blocks, bytes written
    const char* not_packed;       // %s, %s: the image's name, why
    const char*
        packed;  // %s: the output; %ld, %ld, %ld, %ld, %s, %ld: blocks, packed blocks, stream, code, routine, bytes
    const char* help_about;  // after the usage lines in --help
    const char* version;     // the one line of --version
};

inline constexpr vbiosfont_texts vbiosfont_text = {
    .bad_height = "vbiosfont: %s is not a table's height: give H or 8xH, H from 1 to 32, or 9x14 or 9x16\n",
    .no_list_of = "%s has no 9x%d list of alternate glyphs that the search is sure of\n",
    .nine_dot_got = "%s: with the %d alternate glyphs of 9x%d at 0x%04lX over the table's, as 9-dot text modes load "
                    "it\n",
    .bad_at = "--at %s: a 9-dot list has 14 or 16 rows\n",
    .at_outside = "vbiosfont: --at %s: it does not lie within the image's %ld bytes\n",
    .at_refused = "vbiosfont: --at %s: %s\n",
    .past_64k = "it runs past FFFFh, where no 16-bit offset reaches",
    .covers_header = "it would cover the ROM header (55 AA and the block count)",
    .covers_init = "it would cover the init entry at offset 3",
    .covers_pci = "it would cover the PCI data pointer, the PCI data structure or its list of devices",
    .covers_init_flag = "it would cover the flag that says the init has run",
    .covers_table = "it would cover another font table",
    .covers_list = "it would cover a 9-dot list",
    .not_a_list = "no list of entries ended by a 00h code begins there",
    .cannot_read = "Cannot read %s: %s\n",
    .read_failed = "Cannot read %s: a read failed, or the file changed while it was read\n",
    .not_regular = "Cannot read %s: not a regular file\n",
    .too_large = "Cannot read %s: longer than 16 MB\n",
    .not_option_rom = "%s is not an option ROM image: it does not begin with 55 AA and a block count of 1 to 255\n",
    .cut_short = "%s is cut short: its header says %ld bytes, the file holds %ld\n",
    .image = "%s: option ROM image of %ld blocks (%ld bytes)",
    .image_pci = ", PCI %04X:%04X",
    .image_at = ", at 0x%lX of the file",
    .image_more = ", and %ld bytes after it",
    .image_padding = ", and %ld bytes of %02Xh padding after it",
    .dump_offset = "%s: the option ROM image begins at 0x%lX of the file, a chip's dump; offsets are the image's\n",
    .dump_copies = "%s holds the image %d times, as a chip filled with copies: put writes every copy alike\n",
    .dump_half = "%s holds the %s bytes of a 16-bit card's image, one of its two EPROMs: join it with the one of the "
                 "%s bytes first (romchip join <even> <odd> <out>)\n",
    .dump_not_packed = "%s: pack and unpack take the image alone: take it out of the chip's dump first (romchip "
                       "extract), then put it back (romchip fill)\n",
    .image_end = "\n",
    .table = "8x%d at 0x%04lX: %d glyphs",
    .by_hand = ", given by hand",
    .code_reference = ", %ld code reference",
    .code_references = ", %ld code references",
    .pointed_to = ", named in the BIOS's table of font pointers",
    .after_table = ", right after the 8x%d table",
    .kept_rows = ", each its code's glyph drawn for 9 dots",
    .one_of_two = "; one of two 8x%d tables, so put writes neither without --at",
    .likely = "; likely by its glyphs alone, as nothing in the BIOS points at it: put writes it only with --at "
              "8x%d=0x%04lX",
    .list_one_of_two = "; one of two 9x%d lists, so put empties neither without --at",
    .upper_half = ", and its upper half at 0x%04lX",
    .cp437_shapes = "; shapes of code page 437",
    .other_shapes = "; not the shapes of code page 437, order unknown",
    .alternate = "9x%d at 0x%04lX: ",
    .alternate_empty = "an empty list of alternate glyphs",
    .alternate_glyphs = "a list of %d alternate glyphs",
    .line_end = "\n",
    .flag_set = "The flag at 0x%04lX that says the init has run is set: a copy taken after the BIOS ran, which "
                "would not initialise again. ",
    .flag_clear = "The flag at 0x%04lX that says the init has run is clear: the image as flashed\n",
    .bad_sum = "Its bytes sum to %02Xh, not 0: a BIOS does not run it as it is\n",
    .pci_length = "Its header says %ld blocks, its PCI data structure %ld\n",
    .no_tables = "%s: no font table found; give one by hand with --at 8xH=0xOFF\n",
    .fonts_packed = "%s is a display controller's BIOS (PCI class 03h) without a plain font table: its fonts look "
                    "stored packed, where no search or put reaches them\n",
    .no_table_of = "%s has no 8x%d font table\n",
    .same_as_image = "The output file %s is the image itself\n",
    .same_as_font = "The output file %s is one of the fonts\n",
    .cannot_create = "Cannot create %s: %s\n",
    .is_standard_output = "it is standard output",
    .write_failed = "Cannot write %s\n",
    .drawn = "%s: %d tables drawn, %ld x %ld pixels\n",
    .got_raw = "%s: 8x%d at 0x%04lX as raw glyphs, 256 of them, no header\n",
    .got_sheet = "%s: 8x%d at 0x%04lX as a PNG sheet of 16 x 16 glyphs, that put and mkfontrom read back\n",
    .got_plain = "%s: 8x%d at 0x%04lX as a PSF1 console font of 256 glyphs, without a Unicode table: the glyphs "
                 "are not in code page 437's shapes, so their order is unknown\n",
    .got_table = "%s: 8x%d at 0x%04lX as a PSF1 console font of 256 glyphs, with a Unicode table for code "
                 "page %s\n",
    .got_own_order = "%s: 8x%d at 0x%04lX as a PSF1 console font of 256 glyphs, without a Unicode table\n",
    .got_no_conversion = "%s: 8x%d at 0x%04lX as a PSF1 console font of 256 glyphs, without a Unicode table: the "
                         "glyphs have the shapes of code page %s, but the system's iconv cannot convert from it\n",
    .no_conversion = "The system's iconv cannot convert from code page %s\n",
    .swapped_hint = "the image comes first, then the output, then the fonts: vbiosfont put <image> <out> <font>...",
    .two_fonts = "%s and %s are both 8x%d fonts: give one font for each height\n",
    .post_init = "%s is a copy taken after the BIOS ran: the flag at 0x%04lX that says the init has run is set, "
                 "so it would never initialise again. ",
    .not_summed = "%s does not sum to 0 but to %02Xh: a damaged image, or a copy the BIOS changed after it ran. ",
    .entry_returns = "%s: its init entry at offset 3 returns at once (%02Xh): a copy taken after the BIOS ran, "
                     "whose init turned itself off, or no video BIOS. ",
    .bytes_after =
        "%s: the %ld bytes after the image (from 0x%lX) hold data from 0x%lX on, neither a later image nor a "
        "chip's padding: the BIOS's code may read them where they lie, which the packed image would move. "
        "Pack the image alone if nothing reaches them (romchip extract)\n",
    .start_from = "Start from the vendor's file, or the ROM as read from the card's chip\n",
    .last_byte_taken = "%s: the image's last byte, at 0x%04lX, lies in a font table, so no byte can correct "
                       "the sum\n",
    .replaced = "8x%d at 0x%04lX: now %s, %s\n",
    .emptied = "9x%d at 0x%04lX: emptied; the BIOS would draw its %d alternate glyphs over the new font\n",
    .two_tables = "%s has two 8x%d tables, at 0x%04lX and 0x%04lX: give the one to write with --at 8x%d=0xOFF\n",
    .likely_table = "%s: the 8x%d table at 0x%04lX is only likely, as nothing in the BIOS points at it: give it with "
                    "--at 8x%d=0x%04lX to write it\n",
    .two_lists = "%s has two 9x%d lists, at 0x%04lX and 0x%04lX: give the one the BIOS uses with --at 9x%d=0xOFF\n",
    .put_done = "%s: %ld bytes written; the byte at 0x%04lX is now %02Xh, so the image sums to 0\n",
    .is_packed = "%s is a packed video BIOS (vbiosfont pack made it, with %s): its font tables lie inside the "
                 "packed stream. Unpack it first: vbiosfont unpack %s <out>\n",
    .not_unpacked = "%s: %s\n",
    .unpacked = "%s: %ld blocks unpacked to %ld, the image as it was before pack; %ld bytes written\n",
    .not_packed = "%s: %s\n",
    .packed = "%s: %ld blocks packed to %ld, a stream of %ld bytes behind %ld bytes of init code with %s; %ld "
              "bytes written\n",
    .help_about = "Finds the screen font tables (8x8, 8x14, 8x16) in a video BIOS image, draws\n"
                  "them into a PNG picture, writes one out as a console font (<H> is its height),\n"
                  "or puts fonts in their place and corrects the checksum. The image is the\n"
                  "vendor's file, or the ROM as read from the card's chip, not a copy taken from\n"
                  "memory after the BIOS ran. Fonts, of 8-pixel-wide glyphs, gzip-compressed or\n"
                  "not: raw glyphs, PSF1 or PSF2 console fonts, BDF, PCF, Windows FNT or FON fonts,\n"
                  "TrueType or OpenType fonts of bitmaps (OTB, TTF) or of outlines on a pixel grid,\n"
                  "PNG sheets as show and get --png draw them, DOS code page files (CPI); a file of\n"
                  "several heights (a code page file, a sheet of several tables, an OTB) fills each\n"
                  "table of a height it holds unless --size names one. pack makes the image carry\n"
                  "itself packed: 8086 init code unpacks it over its own copy at boot; unpack gives\n"
                  "the image back as it was, to put fonts into and pack again.\n",
    .version = "vbiosfont 1.00\n",
};
