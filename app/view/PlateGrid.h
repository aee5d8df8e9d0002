#pragma once

#include <vector>

namespace ZEL {

// The lines of the print-bed plate for a bed of the given whole-millimetre
// size, centred at the origin: a 20 mm grid and a fainter 2 mm grid between
// its lines, each as strips (rectangles drawn as outlines) over the part of
// the bed that whole steps from the centre cover.
struct PlateGrid {
    struct Rect {
        double x0, y0, x1, y1;
    };

    // Half sizes: trunc(width) / 2 and trunc(depth) / 2, integer division.
    int halfWidth = 0;
    int halfDepth = 0;
    // 20 mm strips across X, then across Y.
    std::vector<Rect> coarse;
    // 2 mm strips across X, then across Y, without the strips that touch a
    // line of the 20 mm grid.
    std::vector<Rect> fine;

    static PlateGrid build(int width, int depth);

    // Whether the 2 mm strip starting at x is left out: one of its edges lies
    // on a multiple of 20.
    static bool touchesCoarseLine(int x);
};

}  // namespace ZEL
