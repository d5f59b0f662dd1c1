// Every text mkfontrom prints, in one table.
#pragma once

struct mkfontrom_texts {
    const char* usage;
    const char* cannot_read;    // %s: the font file's name as given
    const char* bad_length;     // %s, %ld: the font file's name and its length
    const char* same_file;      // %s: the output file's name
    const char* cannot_create;  // %s: the output file's name
    const char* pack_failed;
    const char* write_failed;  // %s: the output file's name
    const char* made;          // %s, then %ld: ROM bytes, blocks, H, font bytes, packed bytes
    const char* help;          // for --help
    const char* version;       // the one line of --version
};

inline constexpr mkfontrom_texts mkfontrom_text = {
    .usage = "Usage: mkfontrom [--show] <font> <outfile>\n"
             "Makes an option ROM that loads the font (256 glyphs of 1 to 32 bytes each) as the\n"
             "text-mode font. With --show the ROM also shows every character and waits for a key.\n",
    .cannot_read = "Cannot read the font file %s\n",
    .bad_length = "%s is %ld bytes long: a font is 256 glyphs of 1 to 32 bytes each, "
                  "so 256 to 8192 bytes in steps of 256\n",
    .same_file = "The output file %s is the font file itself\n",
    .cannot_create = "Cannot create %s\n",
    .pack_failed = "Cannot pack the font\n",
    .write_failed = "Cannot write %s\n",
    .made = "%s: option ROM of %ld bytes (%ld blocks), 8x%ld font of %ld bytes packed to %ld bytes\n",
    .help = "Usage: mkfontrom [--show] <font> <outfile>\n"
            "Makes an option ROM that loads the font (256 glyphs of 1 to 32 bytes each) as the\n"
            "text-mode font when the BIOS runs it at boot.\n"
            "  --show     the ROM also shows every character and waits for a key\n"
            "  --help     show this help\n"
            "  --version  show the version\n"
            "See the manual page: man mkfontrom\n",
    .version = "mkfontrom 1.00\n",
};
