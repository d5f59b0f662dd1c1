// The box-drawing characters of the sample font, drawn from their arms so that every line
// meets its neighbours: a single line through the centre of the cell, a double line one pixel
// either side of it, each arm ending where the crossing arms' lines make it join.
#pragma once

// Draws into the glyph (glyph_rows bytes, zero or partly drawn) the arms given in the order up,
// down, left, right: '0' no arm, '1' a single line, '2' a double line.
void draw_box(unsigned char* glyph, const char (&arms)[5]);
