// Every text mkfontrom prints, in one table.
#pragma once

struct mkfontrom_texts {
    const char* usage_about;  // after the usage line in a usage error
    // What was wrong with the names, before the usage:
    const char* no_names;           // neither the font nor the output file
    const char* no_output_name;     // %s: the font's name
    const char* one_name_too_many;  // %s: the third name (or the fifth)
    const char* class_without_pci;
    const char* once_of_three;       // --once with three fonts
    const char* all_heights_of_one;  // --all-heights with three fonts
    const char* size_of_all;         // --all-heights with --size
    const char* not_three_heights;   // %s, %ld: a font's name, its height
    const char* height_not_held;     // %s, %d, %ld: the font's name, the height asked, the one it gave
    const char* swapped_hint;        // after the reason when the font is an option ROM
    const char* same_file;           // %s: the output file's name
    const char* cannot_create;       // %s, %s: the output file's name, the system's reason
    const char* is_standard_output;  // the reason when the output is standard output
    const char* pack_failed;
    const char* write_failed;      // %s: the output file's name
    const char* made;              // %s, then %ld: ROM bytes, blocks, H, font bytes, packed bytes
    const char* made_all_heights;  // %s, then %ld: ROM bytes, blocks, font bytes, packed bytes
    const char* made_resident;     // the line's end for a resident ROM; %ld: the KB it keeps
    const char* made_once;         // the line's end for a load-once ROM
    const char* layout;            // %s: how the glyphs were laid out
    const char* font_layout;       // %s, %ld, %s: the same for each of three fonts, after its name and height
    const char* no_bios_font;      // %ld: H, for a height the video BIOS has no font of
    const char* help_about;        // after the usage line in --help
    const char* version;           // the one line of --version
};

inline constexpr mkfontrom_texts mkfontrom_text = {
    .usage_about = "Makes an option ROM that loads the font (raw glyphs, a PSF1 or PSF2 console font,\n"
                   "a BDF, PCF, FNT or FON font, a TrueType or OpenType font of bitmaps or of\n"
                   "outlines on a pixel grid, a PNG sheet, a DOS code page file; gzip-compressed or\n"
                   "not; 8 pixels wide, 1 to 32 high) as the text-mode font and, but with --once,\n"
                   "keeps it there through every mode set. Three fonts, 8, 14 and 16 high, make one\n"
                   "resident ROM of all three. With --show the ROM also shows every character and\n"
                   "waits for a key.\n",
    .no_names = "mkfontrom: the font and the output file are missing\n",
    .no_output_name = "mkfontrom: the output file is missing after the font %s\n",
    .one_name_too_many = "mkfontrom: %s is one name too many: one font (or three: 8, 14 and 16 lines high) and the "
                         "output file come last\n",
    .class_without_pci = "mkfontrom: --class is the class code of the card that --pci names: give --pci too\n",
    .once_of_three = "mkfontrom: --once loads one font; three heights make a resident ROM\n",
    .all_heights_of_one = "mkfontrom: --all-heights takes the three heights from one font: three fonts need it not\n",
    .size_of_all = "mkfontrom: --all-heights takes the sizes 8, 14 and 16: --size cannot be given with it\n",
    .not_three_heights = "%s: the font is 8x%ld; the three fonts of a ROM are 8, 14 and 16 lines high, one of each\n",
    .height_not_held = "%s: --all-heights takes glyphs 8, 14 and 16 high from the font, and for 8x%d it gives 8x%ld\n",
    .swapped_hint = "the font comes first, then the ROM to make: mkfontrom <font> <outfile>",
    .same_file = "The output file %s is the font file itself\n",
    .cannot_create = "Cannot create %s: %s\n",
    .is_standard_output = "it is standard output",
    .pack_failed = "Cannot pack the font\n",
    .write_failed = "Cannot write %s\n",
    .made = "%s: option ROM of %ld bytes (%ld blocks), 8x%ld font of %ld bytes packed to %ld bytes",
    .made_all_heights = "%s: option ROM of %ld bytes (%ld blocks), 8x8, 8x14 and 8x16 fonts of %ld bytes packed to "
                        "%ld bytes",
    .made_resident = ", resident in %ld KB of base memory\n",
    .made_once = ", loaded once\n",
    .layout = "Glyphs %s\n",
    .font_layout = "%s, 8x%ld: Glyphs %s\n",
    .no_bios_font = "The video BIOS has no 8x%ld font, so this one lasts only until the first mode set: the ROM "
                    "loads it once and keeps no memory\n",
    .help_about = "Makes an option ROM that loads the font as the text-mode font when the BIOS runs\n"
                  "it at boot. The font, gzip-compressed or not, of glyphs 8 pixels wide and 1 to\n"
                  "32 high: raw glyphs (256 glyphs of 1 to 32 bytes each), a PSF1 or PSF2 console\n"
                  "font, a BDF, PCF, Windows FNT or FON font, a TrueType or OpenType font of bitmaps\n"
                  "(OTB, TTF) or of outlines drawn on a pixel grid (at a --size they lie on), a\n"
                  "PNG sheet as vbiosfont show draws it, or a DOS code page file (CPI: --codepage\n"
                  "picks its page, --size its height, 16 by default). Three fonts, one of each\n"
                  "height 8, 14 and 16 (or one with --all-heights), make one resident ROM that\n"
                  "keeps all three: for a video card that lacks some of its BIOS fonts.\n",
    .version = "mkfontrom 1.00\n",
};
