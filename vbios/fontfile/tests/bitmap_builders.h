// Bitmap fonts built for the tests from glyphs of 8 x H pixels: BDF (each glyph cut to its ink
// and placed by its box, as font editors write them, or whole cells), Windows FNT, and the
// other forms Debian's tools make of a BDF (bdftopcf's PCF, fonttosfnt's OTB). And GNU
// Unifont's own source, its .hex file, for the glyphs those fonts must show.
#pragma once

#include <map>
#include <string>
#include <vector>

// Each character's glyph, height bytes, top row first, bit 7 the leftmost pixel.
using glyph_map = std::map<char32_t, std::string>;

// The glyphs 8 pixels wide (32 hex digits, 16 rows) of unifont.hex; empty when it is missing.
glyph_map unifont_hex_glyphs(const std::string& path);

struct bdf_shape {
    int height = 16;
    int ascent = 14;   // rows above the baseline
    bool crop = true;  // each glyph cut to its ink box; otherwise whole cells
    std::string registry = "ISO10646";
    std::string encoding = "1";
};

// A BDF font of the glyphs, each at its character's code.
std::string bdf_of(const glyph_map& glyphs, const bdf_shape& shape);

// A Windows FNT (version 2.00) of 256 glyphs of the given height, codes 00h..FFh, in the
// character set given (255: the OEM one, the PC's own).
std::string fnt_of(const std::string& glyphs, int height, int charset = 255);

// A Windows FON: the FNT fonts as the font resources of a 16-bit Windows executable (an MZ stub,
// then the NE header and its resource table), as Windows 3.x and later keep their raster fonts.
std::string fon_of(const std::vector<std::string>& fnts);

// A DOS code page file of the pages, each of its fonts' heights: glyph_table's glyphs of a seed
// of the page's number and the height. nt: the FONT.NT form, its offsets counted from each entry.
struct cpi_page_fonts {
    int number;
    std::vector<int> heights;
};
std::string cpi_of(const std::vector<cpi_page_fonts>& pages, bool nt = false);
std::string cpi_glyphs(int number, int height);

// A tool's output for input, through files in a folder of its own: bdftopcf, or fonttosfnt
// with -b (bitmaps only). "" when the tool failed.
std::string pcf_of_bdf(const std::string& bdf);
std::string otb_of_bdf(const std::string& bdf);
