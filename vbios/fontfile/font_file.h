// Reads a screen font file into 256 glyphs of 8 x H pixels, one byte a row, H = 1..32.
// Accepted: raw glyph bytes (256 glyphs of H bytes, nothing else in the file), PSF version 1
// and version 2 console fonts, and a gzip-compressed file of any of these. The format is told
// by the first bytes of the (uncompressed) contents, never by the file's name.
#pragma once

enum class font_status {
    ok,
    cannot_open,       // missing, or no permission to read it
    not_regular_file,  // a folder, a device, a FIFO: opened without blocking, never read
    read_failed,       // the system reported an error while reading
    corrupt_gzip,      // the gzip stream is damaged, cut short, or fails its check value
    too_large,         // more than max_font_file_bytes of contents, or a header that declares so
    bad_raw_size,      // no PSF magic, and the length is not 256 x H bytes, H = 1..32
    truncated_header,  // the file ends inside a PSF header
    bad_header_size,   // a PSF2 header that says it is shorter than its 32 bytes of fields
    not_8_wide,        // PSF2 glyphs wider or narrower than 8 pixels
    bad_height,        // PSF glyphs 0 or more than 32 pixels high
    bad_glyph_size,    // PSF2 bytes per glyph other than one byte a row
    too_few_glyphs,    // a PSF2 font of fewer than 256 glyphs
    truncated_glyphs,  // the file ends inside the glyph table the header declares
};

enum class font_format { raw, psf1, psf2 };

constexpr int font_glyph_count = 256;
constexpr int max_glyph_height = 32;
// Contents past this are refused, so that a small gzip file cannot make a reader inflate for
// minutes; a PSF2 font of 65536 8x32 glyphs with its Unicode table stays far below it.
constexpr long max_font_file_bytes = 16L * 1024 * 1024;

struct font_glyphs {
    // Glyph c's rows, top row first, at bytes[c * height .. c * height + height); bit 7 is the
    // leftmost pixel. Bytes past 256 x height are 0.
    unsigned char bytes[font_glyph_count * max_glyph_height];
    int height;          // 1..32; 0 when the font was refused
    font_format format;  // what the contents were
    bool compressed;     // the file was gzip-compressed
};

// Reads the font file at path into out. A PSF font of more than 256 glyphs gives its first 256;
// a Unicode table after the glyphs is read past and not used. The whole file is read, so that
// damage anywhere in a gzip stream is found.
font_status read_font_file(const char* path, font_glyphs& out);

// An English description of the status, without a line end, for a message such as
// "font.psf: the font's glyphs are not 8 pixels wide".
const char* font_status_text(font_status status);
