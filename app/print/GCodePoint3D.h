#pragma once

#include "common/Vec.h"

#include <cstdint>

namespace ZEL {

// One recorded point of a tool path: where a move ends, in scene
// coordinates (mm, the bed's centre at the origin), with the layer and move
// type that the segment ending here is drawn with.
//
// A plain 32-byte record, so that files of tens of millions of moves fit in
// memory: the colour is not stored but looked up from the type (colourOf).
class GCodePoint3D {
public:
    // Move types.
    enum Type { Travel = 0, Skirt = 1, Support = 2, InnerWall = 3, OuterWall = 4, Fill = 5 };

    GCodePoint3D() = default;
    explicit GCodePoint3D(const Vec3& position) : position(position) { }

    // The colour (red, green, blue, alpha in 0..1) of the segment ending
    // here.
    Vec<4, double> colour() const { return colourOf(type, extruded); }

    // The preview's colour of a move type: travel (0, 0, 1, 0.5), skirt and
    // support (0.5, 0.5, 1, 1), inner wall (0, 1, 0, 1), outer wall
    // (1, 0, 0, 1), fill (1, 1, 0, 1). An extrusion of type Travel (one made
    // before the file's first type comment) is white (1, 1, 1, 1). An
    // unknown type is drawn like travel.
    static Vec<4, double> colourOf(int type, bool extruded);

    Vec3 position;
    std::int32_t layer = -1;
    std::int16_t type = Travel;
    // Whether the move extruded (a G1); only travel-typed points differ by it.
    bool extruded = false;
};

static_assert(sizeof(GCodePoint3D) == 32, "a tool path point stays at 32 bytes");

}  // namespace ZEL
