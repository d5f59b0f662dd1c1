#include "font_art.h"

#include <cstdio>

namespace {

struct make_font_texts {
    const char* usage;
    const char* write_error;
};

constexpr make_font_texts make_font_text = {
    .usage = "usage: make_font <outfile>\n",
    .write_error = "make_font: cannot write %s\n",
};

constexpr int glyph_columns = 8;
constexpr int strip_glyphs = 8;

// Glyphs drawn side by side, one space apart: 'X' a lit pixel, '.' a dark one. Capitals and
// digits stand in rows 2 to 11, small letters in rows 5 to 11, descenders reach down to row 14.
// Column 7 parts one character from the next and stays dark but for a few wide glyphs.
struct glyph_strip {
    unsigned char codes[strip_glyphs];  // 0 after the last glyph of a short strip
    const char* rows[glyph_rows];
};

// The art is laid out by hand, row under row.
// clang-format off
constexpr glyph_strip strips[] = {
    {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
     {"........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
      "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
      ".XXXXXX. .XXXXXX. ........ ........ ........ ........ ........ XXXXXXXX",
      "X......X XXXXXXXX ........ ........ ..XXX... ...X.... ........ XXXXXXXX",
      "X.X..X.X XX.XX.XX .XX.XX.. ...X.... ..XXX... ..XXX... ........ XXXXXXXX",
      "X......X XXXXXXXX XXXXXXX. ..XXX... XXXXXXX. .XXXXX.. ........ XXXXXXXX",
      "X......X XXXXXXXX XXXXXXX. .XXXXX.. XXXXXXX. XXXXXXX. ...XX... XXX..XXX",
      "X.X..X.X XX.XX.XX XXXXXXX. XXXXXXX. XX.X.XX. XXXXXXX. ..XXXX.. XX....XX",
      "X..XX..X XXX..XXX .XXXXX.. .XXXXX.. ...X.... XX.X.XX. ..XXXX.. XX....XX",
      "X......X XXXXXXXX ..XXX... ..XXX... ..XXX... ...X.... ...XX... XXX..XXX",
      ".XXXXXX. .XXXXXX. ...X.... ...X.... ........ ..XXX... ........ XXXXXXXX",
      "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
      "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
      "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
      "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
      "........ ........ ........ ........ ........ ........ ........ XXXXXXXX"}},
    {{0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10},
     {"........ XXXXXXXX ........ ........ ........ ........ ........ ........",
      "........ XXXXXXXX ........ ........ ........ ........ ........ ........",
      "........ XXXXXXXX ....XXXX ..XXXX.. ...XXX.. .XXXXXXX ........ .X......",
      "........ XXXXXXXX ......XX .XX..XX. ...XXXX. .XX...XX ...XX... .XX.....",
      "........ XXXXXXXX .....X.X .XX..XX. ...XX.XX .XX...XX XX.XX.XX .XXX....",
      "..XXXX.. XX....XX .XXXX... .XX..XX. ...XX..X .XX...XX .XXXXXX. .XXXX...",
      ".XX..XX. X..XX..X XX..XX.. ..XXXX.. ...XX... .XX...XX XXX..XXX .XXXXX..",
      ".X....X. X.XXXX.X XX..XX.. ...XX... ...XX... .XX..XXX XXX..XXX .XXXXXX.",
      ".X....X. X.XXXX.X XX..XX.. .XXXXXX. ...XX... XXX.XXXX .XXXXXX. .XXXXX..",
      ".XX..XX. X..XX..X .XXXX... ...XX... .XXXX... XXX..XX. XX.XX.XX .XXXX...",
      "..XXXX.. XX....XX ........ ...XX... XXXXX... ........ ...XX... .XXX....",
      "........ XXXXXXXX ........ ........ .XXX.... ........ ........ .XX.....",
      "........ XXXXXXXX ........ ........ ........ ........ ........ .X......",
      "........ XXXXXXXX ........ ........ ........ ........ ........ ........",
      "........ XXXXXXXX ........ ........ ........ ........ ........ ........",
      "........ XXXXXXXX ........ ........ ........ ........ ........ ........"}},
    {{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ .XXXXX.. ........ ........ ........",
      "......X. ...XX... .XX..XX. .XXXXXX. XX...XX. ........ ...XX... ...XX...",
      ".....XX. ..XXXX.. .XX..XX. XXXX.XX. .XX..... ........ ..XXXX.. ..XXXX..",
      "....XXX. .XXXXXX. .XX..XX. XXXX.XX. ..XXX... ........ .XXXXXX. .XXXXXX.",
      "...XXXX. ...XX... .XX..XX. XXXX.XX. .XX.XX.. ........ ...XX... ...XX...",
      "..XXXXX. ...XX... .XX..XX. .XXX.XX. XX...XX. ........ ...XX... ...XX...",
      ".XXXXXX. ...XX... .XX..XX. ...X.XX. .XX.XX.. ........ ...XX... ...XX...",
      "..XXXXX. .XXXXXX. .XX..XX. ...X.XX. ..XXX... XXXXXXX. .XXXXXX. ...XX...",
      "...XXXX. ..XXXX.. ........ ...X.XX. ....XX.. XXXXXXX. ..XXXX.. ...XX...",
      "....XXX. ...XX... .XX..XX. ...X.XX. XX...XX. XXXXXXX. ...XX... ...XX...",
      ".....XX. ........ .XX..XX. ...X.XX. .XXXXX.. XXXXXXX. .XXXXXX. ...XX...",
      "......X. ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x21},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "...XX... ........ ........ ........ ........ ........ ........ ...XX...",
      "...XX... ........ ........ ........ ........ ........ ........ ...XX...",
      "...XX... ........ ........ ........ ........ ...XX... XXXXXXXX ...XX...",
      "...XX... ....X... ..X..... ........ ..X..X.. ..XXXX.. XXXXXXXX ...XX...",
      "...XX... ....XX.. .XX..... ........ .XX..XX. ..XXXX.. .XXXXXX. ...XX...",
      "...XX... XXXXXXX. XXXXXXX. XX...... XXXXXXXX .XXXXXX. .XXXXXX. ...XX...",
      "...XX... ....XX.. .XX..... XX...... .XX..XX. .XXXXXX. ..XXXX.. ...XX...",
      ".XXXXXX. ....X... ..X..... XX...... ..X..X.. XXXXXXXX ..XXXX.. ........",
      "..XXXX.. ........ ........ XXXXXXX. ........ XXXXXXXX ...XX... ...XX...",
      "...XX... ........ ........ ........ ........ ........ ........ ...XX...",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ...X.... ........ ........ ........ ........ ........",
      ".XX..XX. ........ .XXXXX.. ........ ..XXX... ...XX... ....XX.. ..XX....",
      ".XX..XX. .XX.XX.. XX.X.XX. XX...XX. .XX.XX.. ...XX... ...XX... ...XX...",
      ".XX..XX. .XX.XX.. XX.X.... XX..XX.. .XX.XX.. ..XX.... ..XX.... ....XX..",
      "........ XXXXXXX. XX.X.... ....XX.. ..XXX... ........ ..XX.... ....XX..",
      "........ .XX.XX.. .XXXXX.. ...XX... .XXX.XX. ........ ..XX.... ....XX..",
      "........ .XX.XX.. ...X.XX. ..XX.... XX.XXX.. ........ ..XX.... ....XX..",
      "........ XXXXXXX. ...X.XX. .XX..... XX..XX.. ........ ..XX.... ....XX..",
      "........ .XX.XX.. XX.X.XX. .XX..XX. XX..XX.. ........ ..XX.... ....XX..",
      "........ .XX.XX.. .XXXXX.. XX...XX. XX..XXX. ........ ...XX... ...XX...",
      "........ ........ ...X.... ........ .XXX.XX. ........ ....XX.. ..XX....",
      "........ ........ ...X.... ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ .....XX. .XXXXX.. ...XX...",
      "........ ........ ........ ........ ........ .....XX. XX...XX. ..XXX...",
      "........ ........ ........ ........ ........ ....XX.. XX...XX. .XXXX...",
      ".XX..XX. ...XX... ........ ........ ........ ....XX.. XX...XX. ...XX...",
      "..XXXX.. ...XX... ........ ........ ........ ...XX... XX.X.XX. ...XX...",
      ".XXXXXX. .XXXXXX. ........ .XXXXXX. ........ ...XX... XX.X.XX. ...XX...",
      "..XXXX.. ...XX... ........ ........ ........ ..XX.... XX...XX. ...XX...",
      ".XX..XX. ...XX... ........ ........ ........ ..XX.... XX...XX. ...XX...",
      "........ ........ ...XX... ........ ...XX... .XX..... XX...XX. ...XX...",
      "........ ........ ...XX... ........ ...XX... .XX..... .XXXXX.. .XXXXXX.",
      "........ ........ ..XX.... ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      ".XXXXX.. XXXXXXX. ....XX.. XXXXXXX. ..XXXX.. XXXXXXX. .XXXXX.. .XXXXX..",
      "XX...XX. .....XX. ...XXX.. XX...... .XX..... XX...XX. XX...XX. XX...XX.",
      ".....XX. ....XX.. ..XXXX.. XX...... XX...... .....XX. XX...XX. XX...XX.",
      ".....XX. ...XX... .XX.XX.. XX...... XX...... ....XX.. XX...XX. XX...XX.",
      "....XX.. ..XXXX.. XX..XX.. XXXXXX.. XXXXXX.. ...XX... .XXXXX.. XX...XX.",
      "...XX... .....XX. XXXXXXX. .....XX. XX...XX. ..XX.... XX...XX. .XXXXXX.",
      "..XX.... .....XX. ....XX.. .....XX. XX...XX. ..XX.... XX...XX. .....XX.",
      ".XX..... .....XX. ....XX.. .....XX. XX...XX. ..XX.... XX...XX. .....XX.",
      "XX...... XX...XX. ....XX.. XX...XX. XX...XX. ..XX.... XX...XX. ....XX..",
      "XXXXXXX. .XXXXX.. ...XXXX. .XXXXX.. .XXXXX.. ..XX.... .XXXXX.. .XXXX...",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ .XXXXX.. .XXXXX.. ..XXX...",
      "........ ........ .....XX. ........ .XX..... XX...XX. XX...XX. .XX.XX..",
      "........ ........ ....XX.. ........ ..XX.... .....XX. XX...XX. XX...XX.",
      "........ ........ ...XX... ........ ...XX... ....XX.. XX.XXXX. XX...XX.",
      "...XX... ...XX... ..XX.... .XXXXXX. ....XX.. ...XX... XX.X.XX. XX...XX.",
      "...XX... ...XX... .XX..... ........ .....XX. ...XX... XX.X.XX. XXXXXXX.",
      "........ ........ ..XX.... ........ ....XX.. ...XX... XX.XXX.. XX...XX.",
      "........ ........ ...XX... .XXXXXX. ...XX... ........ XX...... XX...XX.",
      "...XX... ...XX... ....XX.. ........ ..XX.... ...XX... XX...... XX...XX.",
      "...XX... ...XX... .....XX. ........ .XX..... ...XX... .XXXXX.. XX...XX.",
      "........ ..XX.... ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "XXXXXX.. .XXXXX.. XXXXX... XXXXXXX. XXXXXXX. .XXXXX.. XX...XX. ..XXXX..",
      "XX...XX. XX...XX. XX..XX.. XX...... XX...... XX...XX. XX...XX. ...XX...",
      "XX...XX. XX...... XX...XX. XX...... XX...... XX...... XX...XX. ...XX...",
      "XX...XX. XX...... XX...XX. XX...... XX...... XX...... XX...XX. ...XX...",
      "XXXXXX.. XX...... XX...XX. XXXXXX.. XXXXXX.. XX..XXX. XXXXXXX. ...XX...",
      "XX...XX. XX...... XX...XX. XX...... XX...... XX...XX. XX...XX. ...XX...",
      "XX...XX. XX...... XX...XX. XX...... XX...... XX...XX. XX...XX. ...XX...",
      "XX...XX. XX...... XX...XX. XX...... XX...... XX...XX. XX...XX. ...XX...",
      "XX...XX. XX...XX. XX..XX.. XX...... XX...... XX...XX. XX...XX. ...XX...",
      "XXXXXX.. .XXXXX.. XXXXX... XXXXXXX. XX...... .XXXXX.. XX...XX. ..XXXX..",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "...XXXX. XX...XX. XX...... XX...XX. XX...XX. .XXXXX.. XXXXXX.. .XXXXX..",
      "....XX.. XX..XX.. XX...... XXX.XXX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "....XX.. XX.XX... XX...... XXXXXXX. XXX..XX. XX...XX. XX...XX. XX...XX.",
      "....XX.. XXXX.... XX...... XX.X.XX. XXXX.XX. XX...XX. XX...XX. XX...XX.",
      "....XX.. XXX..... XX...... XX...XX. XX.XXXX. XX...XX. XXXXXX.. XX...XX.",
      "....XX.. XXXX.... XX...... XX...XX. XX..XXX. XX...XX. XX...... XX...XX.",
      "XX..XX.. XX.XX... XX...... XX...XX. XX...XX. XX...XX. XX...... XX...XX.",
      "XX..XX.. XX..XX.. XX...... XX...XX. XX...XX. XX...XX. XX...... XX.X.XX.",
      "XX..XX.. XX...XX. XX...... XX...XX. XX...XX. XX...XX. XX...... XX..XX..",
      ".XXXX... XX...XX. XXXXXXX. XX...XX. XX...XX. .XXXXX.. XX...... .XXX.XX.",
      "........ ........ ........ ........ ........ ........ ........ .....XX.",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "XXXXXX.. .XXXXX.. .XXXXXX. XX...XX. XX...XX. XX...XX. XX...XX. .XX..XX.",
      "XX...XX. XX...XX. ...XX... XX...XX. XX...XX. XX...XX. XX...XX. .XX..XX.",
      "XX...XX. XX...... ...XX... XX...XX. XX...XX. XX...XX. .XX.XX.. .XX..XX.",
      "XX...XX. XX...... ...XX... XX...XX. XX...XX. XX...XX. .XX.XX.. .XX..XX.",
      "XXXXXX.. .XXXXX.. ...XX... XX...XX. XX...XX. XX...XX. ..XXX... ..XXXX..",
      "XX.XX... .....XX. ...XX... XX...XX. XX...XX. XX.X.XX. ..XXX... ...XX...",
      "XX..XX.. .....XX. ...XX... XX...XX. XX...XX. XX.X.XX. .XX.XX.. ...XX...",
      "XX...XX. .....XX. ...XX... XX...XX. .XX.XX.. XXXXXXX. .XX.XX.. ...XX...",
      "XX...XX. XX...XX. ...XX... XX...XX. ..XXX... XXX.XXX. XX...XX. ...XX...",
      "XX...XX. .XXXXX.. ...XX... .XXXXX.. ...X.... XX...XX. XX...XX. ...XX...",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "XXXXXXX. ..XXXX.. .XX..... ..XXXX.. ...X.... ........ ..XX.... ........",
      ".....XX. ..XX.... .XX..... ....XX.. ..XXX... ........ ...XX... ........",
      ".....XX. ..XX.... ..XX.... ....XX.. .XX.XX.. ........ ....XX.. ........",
      "....XX.. ..XX.... ..XX.... ....XX.. XX...XX. ........ ........ .XXXXX..",
      "...XX... ..XX.... ...XX... ....XX.. ........ ........ ........ .....XX.",
      "..XX.... ..XX.... ...XX... ....XX.. ........ ........ ........ .XXXXXX.",
      ".XX..... ..XX.... ....XX.. ....XX.. ........ ........ ........ XX...XX.",
      "XX...... ..XX.... ....XX.. ....XX.. ........ ........ ........ XX...XX.",
      "XX...... ..XX.... .....XX. ....XX.. ........ ........ ........ XX...XX.",
      "XXXXXXX. ..XXXX.. .....XX. ..XXXX.. ........ ........ ........ .XXXXXX.",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ XXXXXXXX ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "XX...... ........ .....XX. ........ ...XXXX. ........ XX...... ........",
      "XX...... ........ .....XX. ........ ..XX.... ........ XX...... ...XX...",
      "XX...... ........ .....XX. ........ ..XX.... ........ XX...... ........",
      "XXXXXX.. .XXXXX.. .XXXXXX. .XXXXX.. XXXXXX.. .XXXXXX. XXXXXX.. ..XXX...",
      "XX...XX. XX...XX. XX...XX. XX...XX. ..XX.... XX...XX. XX...XX. ...XX...",
      "XX...XX. XX...... XX...XX. XX...XX. ..XX.... XX...XX. XX...XX. ...XX...",
      "XX...XX. XX...... XX...XX. XXXXXXX. ..XX.... XX...XX. XX...XX. ...XX...",
      "XX...XX. XX...... XX...XX. XX...... ..XX.... XX...XX. XX...XX. ...XX...",
      "XX...XX. XX...XX. XX...XX. XX...XX. ..XX.... XX...XX. XX...XX. ...XX...",
      "XXXXXX.. .XXXXX.. .XXXXXX. .XXXXX.. ..XX.... .XXXXXX. XX...XX. ..XXXX..",
      "........ ........ ........ ........ ........ .....XX. ........ ........",
      "........ ........ ........ ........ ........ XX...XX. ........ ........",
      "........ ........ ........ ........ ........ .XXXXX.. ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ XX...... ..XXX... ........ ........ ........ ........ ........",
      "....XX.. XX...... ...XX... ........ ........ ........ ........ ........",
      "........ XX...... ...XX... ........ ........ ........ ........ ........",
      "...XXX.. XX...XX. ...XX... XXX.XX.. XXXXXX.. .XXXXX.. XXXXXX.. .XXXXXX.",
      "....XX.. XX..XX.. ...XX... XXXXXXX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "....XX.. XX.XX... ...XX... XX.X.XX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "....XX.. XXXX.... ...XX... XX.X.XX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "....XX.. XX.XX... ...XX... XX.X.XX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "....XX.. XX..XX.. ...XX... XX.X.XX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "....XX.. XX...XX. ..XXXX.. XX.X.XX. XX...XX. .XXXXX.. XXXXXX.. .XXXXXX.",
      "XX..XX.. ........ ........ ........ ........ ........ XX...... .....XX.",
      ".XXXX... ........ ........ ........ ........ ........ XX...... .....XX.",
      "........ ........ ........ ........ ........ ........ XX...... .....XX.",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ..XX.... ........ ........ ........ ........ ........",
      "........ ........ ..XX.... ........ ........ ........ ........ ........",
      "XX.XXX.. .XXXXX.. XXXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "XXX..XX. XX...XX. ..XX.... XX...XX. XX...XX. XX...XX. .XX.XX.. XX...XX.",
      "XX...... XX...... ..XX.... XX...XX. XX...XX. XX...XX. ..XXX... XX...XX.",
      "XX...... .XXXXX.. ..XX.... XX...XX. XX...XX. XX.X.XX. ...X.... XX...XX.",
      "XX...... .....XX. ..XX.... XX...XX. .XX.XX.. XX.X.XX. ..XXX... XX...XX.",
      "XX...... XX...XX. ..XX.XX. XX...XX. ..XXX... XXXXXXX. .XX.XX.. XX...XX.",
      "XX...... .XXXXX.. ...XXX.. .XXXXXX. ...X.... .XX.XX.. XX...XX. .XXXXXX.",
      "........ ........ ........ ........ ........ ........ ........ .....XX.",
      "........ ........ ........ ........ ........ ........ ........ ....XX..",
      "........ ........ ........ ........ ........ ........ ........ XXXXX...",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x81, 0x83},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ....XXX. ...XX... .XXX.... .XXX.XX. ........ XXXXXXX. XXXXXXX.",
      "........ ...XX... ...XX... ...XX... XX.XXX.. ........ XX...... XX......",
      "........ ...XX... ...XX... ...XX... ........ ...X.... XX...... XX......",
      "XXXXXXX. ...XX... ...XX... ...XX... ........ ..XXX... XX...... XX......",
      ".....XX. .XXX.... ...XX... ....XXX. ........ .XX.XX.. XXXXXX.. XX......",
      "....XX.. .XXX.... ...XX... ....XXX. ........ XX...XX. XX...XX. XX......",
      "...XX... ...XX... ...XX... ...XX... ........ XX...XX. XX...XX. XX......",
      "..XX.... ...XX... ...XX... ...XX... ........ XX...XX. XX...XX. XX......",
      ".XX..... ...XX... ...XX... ...XX... ........ XX...XX. XX...XX. XX......",
      "XXXXXXX. ....XXX. ...XX... .XXX.... ........ XXXXXXX. XXXXXX.. XX......",
      "........ ........ ...XX... ........ ........ ........ ........ ........",
      "........ ........ ...XX... ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x84, 0x86, 0x87, 0x88, 0x89, 0x8B, 0x8F, 0x93},
     {"........ ........ ........ ........ .X...X.. ........ ........ ........",
      "........ ........ ........ ........ ..XXX... ........ ........ ........",
      "...XXXX. XX.X.XX. .XXXXX.. XX...XX. XX...XX. ...XXXX. XXXXXXX. XX...XX.",
      "..XX.XX. XX.X.XX. XX...XX. XX...XX. XX...XX. ..XX.XX. XX...XX. XX...XX.",
      "..XX.XX. .X.X.X.. .....XX. XX..XXX. XX..XXX. ..XX.XX. XX...XX. XX...XX.",
      "..XX.XX. .X.X.X.. .....XX. XX.XXXX. XX.XXXX. ..XX.XX. XX...XX. XX...XX.",
      "..XX.XX. ..XXX... ..XXXX.. XXXX.XX. XXXX.XX. ..XX.XX. XX...XX. XX...XX.",
      ".XX..XX. ..XXX... .....XX. XXX..XX. XXX..XX. ..XX.XX. XX...XX. .XXXXXX.",
      ".XX..XX. .X.X.X.. .....XX. XX...XX. XX...XX. .XX..XX. XX...XX. .....XX.",
      ".XX..XX. .X.X.X.. .....XX. XX...XX. XX...XX. .XX..XX. XX...XX. .....XX.",
      "XX...XX. XX.X.XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "XXXXXXX. XX.X.XX. .XXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. .XXXXX..",
      "XX...XX. ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x94, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "...X.... XX..XX.. XX...XX. XX.X.XX. XX.X.XX. XXX..... XX...XX. XX......",
      ".XXXXX.. XX..XX.. XX...XX. XX.X.XX. XX.X.XX. .XX..... XX...XX. XX......",
      "XX.X.XX. XX..XX.. XX...XX. XX.X.XX. XX.X.XX. .XX..... XX...XX. XX......",
      "XX.X.XX. XX..XX.. XX...XX. XX.X.XX. XX.X.XX. .XX..... XX...XX. XX......",
      "XX.X.XX. XX..XX.. XX...XX. XX.X.XX. XX.X.XX. .XXXXX.. XXX..XX. XXXXXX..",
      "XX.X.XX. XX..XX.. .XXXXXX. XX.X.XX. XX.X.XX. .XX..XX. XX.X.XX. XX...XX.",
      "XX.X.XX. XX..XX.. .....XX. XX.X.XX. XX.X.XX. .XX..XX. XX.X.XX. XX...XX.",
      ".XXXXX.. XX..XX.. .....XX. XX.X.XX. XX.X.XX. .XX..XX. XX.X.XX. XX...XX.",
      "...X.... XX..XX.. .....XX. XX.X.XX. XX.X.XX. .XX..XX. XX.X.XX. XX...XX.",
      "...X.... XXXXXXX. .....XX. XXXXXXX. XXXXXXXX .XXXXX.. XXX..XX. XXXXXX..",
      "........ .....XX. ........ ........ ......XX ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0x9D, 0x9E, 0x9F, 0xA1, 0xA2, 0xA3, 0xA4, 0xA6},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      ".XXXXX.. XX..XX.. .XXXXXX. ....XXX. ........ ........ ........ ........",
      "XX...XX. XX.X..X. XX...XX. ..XXX... ........ ........ ........ ........",
      ".....XX. XX.X..X. XX...XX. .XX..... ........ ........ ........ ........",
      ".....XX. XX.X..X. XX...XX. XXXXXX.. XXXXXX.. XXXXXXX. ...XXXX. XX.X.XX.",
      "..XXXXX. XXXX..X. .XXXXXX. XX...XX. XX...XX. XX...... ..XX.XX. .X.X.X..",
      ".....XX. XX.X..X. ..XX.XX. XX...XX. XX...XX. XX...... ..XX.XX. .X.X.X..",
      ".....XX. XX.X..X. .XX..XX. XX...XX. XXXXXX.. XX...... .XX..XX. ..XXX...",
      ".....XX. XX.X..X. XX...XX. XX...XX. XX...XX. XX...... .XX..XX. .X.X.X..",
      "XX...XX. XX.X..X. XX...XX. XX...XX. XX...XX. XX...... XX...XX. .X.X.X..",
      ".XXXXX.. XX..XX.. XX...XX. .XXXXX.. XXXXXX.. XX...... XXXXXXX. XX.X.XX.",
      "........ ........ ........ ........ ........ ........ XX...XX. ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAF},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ .X...X.. ........ ........ ........ ........ ........",
      "........ ........ ..XXX... ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      ".XXXXX.. XX...XX. XX...XX. XX...XX. ...XXXX. XX...XX. XX...XX. XXXXXXX.",
      "XX...XX. XX..XXX. XX..XXX. XX..XX.. ..XX.XX. XXX.XXX. XX...XX. XX...XX.",
      ".....XX. XX.XXXX. XX.XXXX. XX.XX... ..XX.XX. XXXXXXX. XX...XX. XX...XX.",
      "..XXXX.. XXXX.XX. XXXX.XX. XXXX.... ..XX.XX. XX.X.XX. XXXXXXX. XX...XX.",
      ".....XX. XXX..XX. XXX..XX. XX.XX... .XX..XX. XX...XX. XX...XX. XX...XX.",
      "XX...XX. XX...XX. XX...XX. XX..XX.. XX...XX. XX...XX. XX...XX. XX...XX.",
      ".XXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX.",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0xE2, 0xE4, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB},
     {"........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ...X.... ........ ........ ........ ........ ........ ........",
      "........ ...X.... ........ ........ ........ ........ ........ ........",
      ".XXXXXX. .XXXXX.. XX..XX.. XX...XX. XX.X.XX. XX.X.XX. XXX..... XX...XX.",
      "...XX... XX.X.XX. XX..XX.. XX...XX. XX.X.XX. XX.X.XX. .XX..... XX...XX.",
      "...XX... XX.X.XX. XX..XX.. XX...XX. XX.X.XX. XX.X.XX. .XXXXX.. XXX..XX.",
      "...XX... XX.X.XX. XX..XX.. .XXXXXX. XX.X.XX. XX.X.XX. .XX..XX. XX.X.XX.",
      "...XX... XX.X.XX. XX..XX.. .....XX. XX.X.XX. XX.X.XX. .XX..XX. XX.X.XX.",
      "...XX... XX.X.XX. XX..XX.. .....XX. XX.X.XX. XX.X.XX. .XX..XX. XX.X.XX.",
      "...XX... .XXXXX.. XXXXXXX. .....XX. XXXXXXX. XXXXXXXX .XXXXX.. XXX..XX.",
      "........ ...X.... .....XX. ........ ........ ......XX ........ ........",
      "........ ...X.... ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3},
     {"........ ........ ........ ........ .XX.XX.. ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ XXXXXXX. ........ .XXXXX.. ........",
      "........ ........ ........ ........ XX...... .XX.XX.. XX...XX. ........",
      "........ ........ ........ ........ XX...... ........ XX...... ........",
      "XX...... .XXXXX.. XX..XX.. .XXXXXX. XX...... .XXXXX.. XX...... .XXXXX..",
      "XX...... XX...XX. XX.X..X. XX...XX. XXXXXX.. XX...XX. XXXXX... XX...XX.",
      "XXXXXX.. .....XX. XX.X..X. XX...XX. XX...... XX...XX. XX...... XX......",
      "XX...XX. ..XXXXX. XXXX..X. .XXXXXX. XX...... XXXXXXX. XX...... XXXXX...",
      "XX...XX. .....XX. XX.X..X. ..XX.XX. XX...... XX...... XX...... XX......",
      "XX...XX. XX...XX. XX.X..X. .XX..XX. XX...... XX...XX. XX...XX. XX...XX.",
      "XXXXXX.. .XXXXX.. XX..XX.. XX...XX. XXXXXXX. .XXXXX.. .XXXXX.. .XXXXX..",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB},
     {"..X..X.. ........ .X...X.. ........ ........ ........ ........ ........",
      "........ ........ ..XXX... ........ ........ ........ ........ ........",
      "..XXXX.. ........ XX...XX. .X...X.. ..XXX... ........ ........ ....XXXX",
      "...XX... ..X..X.. XX...XX. ..XXX... .XX.XX.. ........ ........ ....XX..",
      "...XX... ........ XX...XX. ........ .XX.XX.. ........ ........ ....XX..",
      "...XX... ..XXX... XX...XX. XX...XX. ..XXX... ........ ........ ....XX..",
      "...XX... ...XX... XX...XX. XX...XX. ........ ...XX... ........ ....XX..",
      "...XX... ...XX... .XXXXXX. XX...XX. ........ ...XX... ...XX... XX..XX..",
      "...XX... ...XX... .....XX. XX...XX. ........ ........ ........ .XX.XX..",
      "...XX... ...XX... .....XX. XX...XX. ........ ........ ........ ..XXXX..",
      "...XX... ...XX... XX...XX. XX...XX. ........ ........ ........ ...XXX..",
      "..XXXX.. ..XXXX.. .XXXXX.. .XXXXXX. ........ ........ ........ ....XX..",
      "........ ........ ........ .....XX. ........ ........ ........ ........",
      "........ ........ ........ ....XX.. ........ ........ ........ ........",
      "........ ........ ........ XXXXX... ........ ........ ........ ........",
      "........ ........ ........ ........ ........ ........ ........ ........"}},
    {{0xFC, 0xFD, 0xFE},
     {"........ ........ ........",
      "........ ........ ........",
      "X...X... ........ ........",
      "XX..X... ........ ........",
      "X.X.X.X. X.....X. ........",
      "X.X.XX.X .XXXXX.. .XXXXXX.",
      "X..XX.X. .X...X.. .XXXXXX.",
      "X..XX... .X...X.. .XXXXXX.",
      "X...X.XX .X...X.. .XXXXXX.",
      "X...X... .XXXXX.. .XXXXXX.",
      "X...X... X.....X. .XXXXXX.",
      "X...X... ........ ........",
      "........ ........ ........",
      "........ ........ ........",
      "........ ........ ........",
      "........ ........ ........"}},
};
// clang-format on

// Cyrillic letters that a screen font draws exactly like their Latin twins.
struct glyph_twin {
    unsigned char code;
    unsigned char same_as;
};

// clang-format off
constexpr glyph_twin twins[] = {
    {0x80, 'A'}, {0x82, 'B'}, {0x85, 'E'}, {0x8A, 'K'}, {0x8C, 'M'}, {0x8D, 'H'},
    {0x8E, 'O'}, {0x90, 'P'}, {0x91, 'C'}, {0x92, 'T'}, {0x95, 'X'},
    {0xA0, 'a'}, {0xA5, 'e'}, {0xAE, 'o'},
    {0xE0, 'p'}, {0xE1, 'c'}, {0xE3, 'y'}, {0xE5, 'x'},
};
// clang-format on

// Box-drawing characters by their arms, in the order up, down, left, right:
// '0' no arm, '1' a single line, '2' a double line.
struct box_glyph {
    unsigned char code;
    char arms[5];
};

constexpr box_glyph box_glyphs[] = {
    {0xB3, "1100"},  // │
    {0xB4, "1110"},  // ┤
    {0xB5, "1120"},  // ╡
    {0xB6, "2210"},  // ╢
    {0xB7, "0210"},  // ╖
    {0xB8, "0120"},  // ╕
    {0xB9, "2220"},  // ╣
    {0xBA, "2200"},  // ║
    {0xBB, "0220"},  // ╗
    {0xBC, "2020"},  // ╝
    {0xBD, "2010"},  // ╜
    {0xBE, "1020"},  // ╛
    {0xBF, "0110"},  // ┐
    {0xC0, "1001"},  // └
    {0xC1, "1011"},  // ┴
    {0xC2, "0111"},  // ┬
    {0xC3, "1101"},  // ├
    {0xC4, "0011"},  // ─
    {0xC5, "1111"},  // ┼
    {0xC6, "1102"},  // ╞
    {0xC7, "2201"},  // ╟
    {0xC8, "2002"},  // ╚
    {0xC9, "0202"},  // ╔
    {0xCA, "2022"},  // ╩
    {0xCB, "0222"},  // ╦
    {0xCC, "2202"},  // ╠
    {0xCD, "0022"},  // ═
    {0xCE, "2222"},  // ╬
    {0xCF, "1022"},  // ╧
    {0xD0, "2011"},  // ╨
    {0xD1, "0122"},  // ╤
    {0xD2, "0211"},  // ╥
    {0xD3, "2001"},  // ╙
    {0xD4, "1002"},  // ╘
    {0xD5, "0102"},  // ╒
    {0xD6, "0201"},  // ╓
    {0xD7, "2211"},  // ╫
    {0xD8, "1122"},  // ╪
    {0xD9, "1010"},  // ┘
    {0xDA, "0101"},  // ┌
};

// Shades and blocks: one byte for the even rows and one for the odd rows of a band of rows.
struct fill_glyph {
    unsigned char code;
    unsigned char even_row;
    unsigned char odd_row;
    int first_row;
    int last_row;
};

constexpr fill_glyph fill_glyphs[] = {
    {0xB0, 0x22, 0x88, 0, 15},  // ░
    {0xB1, 0xAA, 0x55, 0, 15},  // ▒
    {0xB2, 0xDD, 0x77, 0, 15},  // ▓
    {0xDB, 0xFF, 0xFF, 0, 15},  // █
    {0xDC, 0xFF, 0xFF, 8, 15},  // ▄
    {0xDD, 0xF0, 0xF0, 0, 15},  // ▌
    {0xDE, 0x0F, 0x0F, 0, 15},  // ▐
    {0xDF, 0xFF, 0xFF, 0, 7},   // ▀
};

constexpr int strip_glyph_count(const glyph_strip& strip)
{
    int count = 0;
    while (count < strip_glyphs && strip.codes[count] != 0) {
        ++count;
    }
    return count;
}

// Every strip row is as wide as its glyphs, and every character is drawn by one table only.
consteval bool tables_agree()
{
    bool drawn[glyph_count] = {};
    for (const glyph_strip& strip : strips) {
        int count = strip_glyph_count(strip);
        for (const char* row : strip.rows) {
            int length = 0;
            for (; row[length] != '\0'; ++length) {
                bool gap = length % (glyph_columns + 1) == glyph_columns;
                char pixel = row[length];
                if (gap ? pixel != ' ' : pixel != '.' && pixel != 'X') {
                    return false;
                }
            }
            if (count == 0 || length != count * (glyph_columns + 1) - 1) {
                return false;
            }
        }
        for (int i = 0; i < count; ++i) {
            if (drawn[strip.codes[i]]) {
                return false;
            }
            drawn[strip.codes[i]] = true;
        }
    }
    for (const glyph_twin& twin : twins) {
        if (drawn[twin.code] || !drawn[twin.same_as]) {
            return false;
        }
        drawn[twin.code] = true;
    }
    for (const box_glyph& box : box_glyphs) {
        if (drawn[box.code]) {
            return false;
        }
        drawn[box.code] = true;
    }
    for (const fill_glyph& fill : fill_glyphs) {
        if (drawn[fill.code]) {
            return false;
        }
        drawn[fill.code] = true;
    }
    return true;
}
static_assert(tables_agree(), "a glyph strip is misdrawn or a character is drawn twice");

enum arm : int { arm_up = 0, arm_down = 1, arm_left = 2, arm_right = 3 };

// A single line runs through the centre; a double line runs one pixel either side of it.
constexpr int centre_column = 3;
constexpr int centre_row = 7;

bool has_line(int weight, int offset)
{
    return weight == 1 ? offset == 0 : weight == 2 && offset != 0;
}

// The line of a crossing arm nearest to, or farthest from, the edge an arm starts from.
int nearer_line(int weight, int toward)
{
    return weight == 2 ? toward : 0;
}

int farther_line(int weight, int toward)
{
    return weight == 2 ? -toward : 0;
}

// Where a line of an arm ends, in pixels past the centre: at the nearer line of a crossing arm
// on its own side, running on into the opposite arm, or turning the outer corner at the farther
// line of a crossing arm on the other side.
int line_end(const int (&weights)[4], int along, int offset)
{
    int toward = along == arm_up || along == arm_left ? -1 : 1;
    int opposite = along ^ 1;
    int lower_side = along == arm_up || along == arm_down ? arm_left : arm_up;
    int upper_side = lower_side + 1;
    if (offset != 0) {
        int own = offset < 0 ? lower_side : upper_side;
        int other = offset < 0 ? upper_side : lower_side;
        if (weights[own] != 0) {
            return nearer_line(weights[own], toward);
        }
        if (has_line(weights[opposite], offset)) {
            return 0;
        }
        return farther_line(weights[other], toward);
    }
    if (has_line(weights[opposite], 0)) {
        return 0;
    }
    if (weights[lower_side] != 0 && weights[upper_side] != 0) {
        int heavier = weights[lower_side] > weights[upper_side] ? weights[lower_side] : weights[upper_side];
        return nearer_line(heavier, toward);
    }
    return farther_line(weights[lower_side] != 0 ? weights[lower_side] : weights[upper_side], toward);
}

void light(unsigned char* glyph, int row, int column)
{
    glyph[row] = static_cast<unsigned char>(glyph[row] | 0x80u >> column);
}

void draw_box(unsigned char* glyph, const char (&arms)[5])
{
    int weights[4];
    for (int along = 0; along < 4; ++along) {
        weights[along] = arms[along] - '0';
    }
    for (int along = 0; along < 4; ++along) {
        for (int offset = -1; offset <= 1; ++offset) {
            if (!has_line(weights[along], offset)) {
                continue;
            }
            int end = line_end(weights, along, offset);
            if (along == arm_up || along == arm_down) {
                int column = centre_column + offset;
                int first = along == arm_up ? 0 : centre_row + end;
                int last = along == arm_up ? centre_row + end : glyph_rows - 1;
                for (int row = first; row <= last; ++row) {
                    light(glyph, row, column);
                }
            } else {
                int row = centre_row + offset;
                int first = along == arm_left ? 0 : centre_column + end;
                int last = along == arm_left ? centre_column + end : glyph_columns - 1;
                for (int column = first; column <= last; ++column) {
                    light(glyph, row, column);
                }
            }
        }
    }
}

}  // namespace

void draw_font(unsigned char (&font)[font_bytes])
{
    for (unsigned char& row : font) {
        row = 0;
    }
    for (const glyph_strip& strip : strips) {
        int count = strip_glyph_count(strip);
        for (int i = 0; i < count; ++i) {
            unsigned char* glyph = font + strip.codes[i] * glyph_rows;
            for (int row = 0; row < glyph_rows; ++row) {
                const char* pixels = strip.rows[row] + i * (glyph_columns + 1);
                for (int column = 0; column < glyph_columns; ++column) {
                    if (pixels[column] == 'X') {
                        light(glyph, row, column);
                    }
                }
            }
        }
    }
    for (const glyph_twin& twin : twins) {
        for (int row = 0; row < glyph_rows; ++row) {
            font[twin.code * glyph_rows + row] = font[twin.same_as * glyph_rows + row];
        }
    }
    for (const box_glyph& box : box_glyphs) {
        draw_box(font + box.code * glyph_rows, box.arms);
    }
    for (const fill_glyph& fill : fill_glyphs) {
        for (int row = fill.first_row; row <= fill.last_row; ++row) {
            font[fill.code * glyph_rows + row] = row % 2 == 0 ? fill.even_row : fill.odd_row;
        }
    }
}

make_font_status run_make_font(int argc, char** argv)
{
    if (argc != 2) {
        static_cast<void>(std::fputs(make_font_text.usage, stdout));
        return make_font_usage;
    }
    static unsigned char font[font_bytes];
    draw_font(font);

    const char* path = argv[1];
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::printf(make_font_text.write_error, path);
        return make_font_write_error;
    }
    bool written = std::fwrite(font, 1, sizeof font, out) == sizeof font;
    written = std::fclose(out) == 0 && written;
    if (!written) {
        // A build must not take a cut-off font for a finished one.
        static_cast<void>(std::remove(path));
        std::printf(make_font_text.write_error, path);
        return make_font_write_error;
    }
    return make_font_ok;
}
