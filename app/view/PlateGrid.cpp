/*
 * Builds the bed's grid strips. build() fills the 20 mm strips first, then the 2 mm strips, and
 * asks touchesCoarseLine() which 2 mm strips to skip.
 */
#include "app/view/PlateGrid.h"

namespace ZEL {

bool PlateGrid::touchesCoarseLine(int x)
{
    // C++ remainder takes the sign of x, so this is -9 .. 9.
    const int r = (x / 2) % 10;
    // x is always even here. r == 0 means the left edge is a multiple of 20; r == 9 or -1 means
    // the right edge is (x = 18 gives 9, x = -2 gives -1).
    return r == 0 || r == 9 || r == -1;
}

PlateGrid PlateGrid::build(int width, int depth)
{
    PlateGrid g;
    const int hw = width / 2;
    const int hd = depth / 2;
    g.halfWidth = hw;
    g.halfDepth = hd;

    // Integer division truncates toward zero, so with width 310 (hw 155) the strips span -140 to
    // 140.
    for (int x = (-hw / 20) * 20; x < (hw / 20) * 20; x += 20)
        g.coarse.push_back({double(x), double(-hd), double(x + 20), double(hd)});
    for (int y = (-hd / 20) * 20; y < (hd / 20) * 20; y += 20)
        g.coarse.push_back({double(-hw), double(y), double(hw), double(y + 20)});

    for (int x = (-hw / 2) * 2; x < (hw / 2) * 2; x += 2) {
        if (!touchesCoarseLine(x))
            g.fine.push_back({double(x), double(-hd), double(x + 2), double(hd)});
    }
    for (int y = (-hd / 2) * 2; y < (hd / 2) * 2; y += 2) {
        if (!touchesCoarseLine(y))
            g.fine.push_back({double(-hw), double(y), double(hw), double(y + 2)});
    }
    return g;
}

}  // namespace ZEL
