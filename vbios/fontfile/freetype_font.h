// Bitmap fonts read through FreeType: BDF, PCF, Windows FNT and FON, and TrueType, OpenType
// and OTB fonts that hold bitmap strikes. One strike is taken, monochrome, each glyph placed
// in its 8 x H cell by the font's own metrics: its baseline lies ascent rows below the top.
// A TrueType or OpenType font of outlines only is read so at a size where every point of the
// glyphs taken lies on a whole pixel (a font drawn on a pixel grid), rendered monochrome.
// Part of the font file reader; read_font_file calls it on contents that begin as one of
// these formats do.
#pragma once

#include "font_file.h"

// What the contents' first bytes say they are, for FreeType; font_format::raw when none of
// its formats begins so. A Windows FNT is told by its version and its own size, which must
// be the contents' length.
font_format freetype_format_of(const unsigned char* contents, long bytes);

// Reads the strike that the request asks for out of the contents into out: glyphs 0..255 the
// font's own order (its codes 00h..FFh, Latin-1 for a Unicode font), then one glyph for each
// character of the request that those lack, and the Unicode table of them all when the font
// maps Unicode. not_a_font: FreeType does not take the contents as a font of their format.
font_status read_freetype_font(const unsigned char* contents, long bytes, font_format format,
                               const font_request& request, font_glyphs& out);
