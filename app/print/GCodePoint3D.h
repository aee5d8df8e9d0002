#pragma once

#include "app/print/Point3D.h"

namespace ZEL {

// One recorded point of a tool path: where a move ends, in scene
// coordinates (mm, the bed's centre at the origin), with the colour, layer
// and move type that the segment ending here is drawn with.
class GCodePoint3D final : public Point3D {
public:
    // Move types.
    enum Type { Travel = 0, Skirt = 1, Support = 2, InnerWall = 3, OuterWall = 4, Fill = 5 };

    using Point3D::Point3D;

    int layer = -1;
    int type = Travel;
};

}  // namespace ZEL
