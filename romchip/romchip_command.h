// The chip file tool: `romchip info | extract | fill | split | join`, from the arguments to the
// closed output files.
#pragma once

// Exit statuses, one name per kind of end.
enum romchip_status : int {
    romchip_ok = 0,
    romchip_usage = 1,           // no verb, an option that is not the verb's, not the names it takes
    romchip_cannot_read = 2,     // an input cannot be opened or read, is not a regular file, or is over 16 MB
    romchip_no_image = 3,        // extract: no option ROM image (at --at); fill, split, join: an empty input
    romchip_cut_short = 4,       // extract, fill: the file ends inside the image
    romchip_bad_sum = 5,         // fill: the image does not sum to 0
    romchip_too_large = 6,       // fill: the input is longer than the chip
    romchip_uneven_copies = 7,   // fill --copies: the size is not a whole number of copies
    romchip_odd_length = 8,      // split: an odd number of bytes
    romchip_unequal_halves = 9,  // join: the halves differ in length
    romchip_wrong_order = 10,    // join: the odd half given first
    romchip_same_file = 11,      // an output names an input, or both outputs one file
    romchip_cannot_create = 12,  // an output cannot be created, or is standard output
    romchip_write_failed = 13,   // a write or the close of an output failed
};

// The whole run; every message goes to standard output.
romchip_status run_romchip(int argc, char** argv);
