#include "box_drawing.h"

#include "font_art.h"

namespace {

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

}  // namespace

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
