// DOS code page information files (EGA.CPI, EGA.CP and the like, as DOS's DISPLAY.SYS loads
// them; MS-DOS's "FONT" form and Windows NT's "FONT.NT" one): for each code page, screen fonts
// of 8, 14 and 16 pixels high, 256 glyphs in the page's own order. Part of the font file reader;
// read_font_file calls it on contents that begin as such a file does.
#pragma once

#include "font_file.h"

// True when the contents begin as a code page information file does.
bool is_cpi_file(const unsigned char* contents, long bytes);

// Reads the font of the code page and the height that the request asks for into out (its own
// order, no Unicode table; out.file_codepage the page's number). Without a page asked for, the
// file's only page; without a height, 16 when the page has it, else its only font. A refusal
// lists what the file holds in out.problem.sizes: "437 (8, 14, 16), 850 (8, 14, 16)".
font_status read_cpi_font(const unsigned char* contents, long bytes, const font_request& request, font_glyphs& out);
