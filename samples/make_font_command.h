// make_font <outfile>: draws the sample font and writes it to outfile, whole or not at all.
#pragma once

enum make_font_status : int {
    make_font_ok = 0,
    make_font_usage = 1,
    make_font_write_error = 2,  // the output file could not be created or written in full
};

make_font_status run_make_font(int argc, char** argv);
