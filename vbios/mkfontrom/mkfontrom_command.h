// The font ROM maker: `mkfontrom [--resident | --once] [--show] [--codepage CP] <font> <outfile>`,
// from the arguments to the closed ROM file.
#pragma once

// Exit statuses, one name per kind of end.
enum mkfontrom_status : int {
    mkfontrom_ok = 0,
    mkfontrom_usage = 1,          // not the options, each at most once, and two names
    mkfontrom_bad_font = 2,       // the font cannot be read, is not a font mkfontrom takes, or has
                                  // no Unicode table for the code page asked for
    mkfontrom_same_file = 3,      // the output names the font file
    mkfontrom_cannot_create = 4,  // the output cannot be created
    mkfontrom_write_failed = 5,   // packing, a write or the close of the output failed
    mkfontrom_no_conversion = 6,  // the system's iconv cannot convert from the code page
};

// The whole run; every message goes to standard output.
mkfontrom_status run_mkfontrom(int argc, char** argv);
