// Every text mkfontrom prints, in one table.
#pragma once

struct mkfontrom_texts {
    const char* usage;
    const char* bad_font;       // %s, %s: the font file's name as given, what is wrong
    const char* same_file;      // %s: the output file's name
    const char* cannot_create;  // %s: the output file's name
    const char* pack_failed;
    const char* write_failed;   // %s: the output file's name
    const char* made;           // %s, then %ld: ROM bytes, blocks, H, font bytes, packed bytes
    const char* made_resident;  // the line's end for a resident ROM; %ld: the KB it keeps
    const char* made_once;      // the line's end for a load-once ROM
    const char* help;           // for --help
    const char* version;        // the one line of --version
};

inline constexpr mkfontrom_texts mkfontrom_text = {
    .usage = "Usage: mkfontrom [--resident | --once] [--show] <font> <outfile>\n"
             "Makes an option ROM that loads the font (raw glyphs, or a PSF1 or PSF2 console\n"
             "font, gzip-compressed or not; 8 pixels wide, 1 to 32 high) as the text-mode font\n"
             "and, but with --once, keeps it there through every mode set. With --show the ROM\n"
             "also shows every character and waits for a key.\n",
    .bad_font = "%s: %s\n",
    .same_file = "The output file %s is the font file itself\n",
    .cannot_create = "Cannot create %s\n",
    .pack_failed = "Cannot pack the font\n",
    .write_failed = "Cannot write %s\n",
    .made = "%s: option ROM of %ld bytes (%ld blocks), 8x%ld font of %ld bytes packed to %ld bytes",
    .made_resident = ", resident in %ld KB of base memory\n",
    .made_once = ", loaded once\n",
    .help = "Usage: mkfontrom [--resident | --once] [--show] <font> <outfile>\n"
            "Makes an option ROM that loads the font as the text-mode font when the BIOS runs\n"
            "it at boot. The font: raw glyphs (256 glyphs of 1 to 32 bytes each), or a PSF1\n"
            "or PSF2 console font of glyphs 8 pixels wide and 1 to 32 high, gzip-compressed\n"
            "or not.\n"
            "  --resident  the default: the ROM keeps the font in the top KB of base memory\n"
            "              and loads it again after every mode set (INT 10h)\n"
            "  --once      the ROM loads the font once and keeps no memory\n"
            "  --show      the ROM also shows every character and waits for a key\n"
            "  --help      show this help\n"
            "  --version   show the version\n"
            "See the manual page: man mkfontrom\n",
    .version = "mkfontrom 1.00\n",
};
