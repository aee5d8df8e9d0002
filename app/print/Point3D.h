#pragma once

#include "common/Vec.h"

namespace ZEL {

// A general point record: a position with two spare vectors, a colour
// (red, green, blue, alpha in 0..1), a spare number and a flag.
class Point3D {
public:
    Point3D() = default;
    explicit Point3D(const Vec3& position) : position(position) {}
    virtual ~Point3D() = default;
    Point3D(const Point3D&) = default;
    Point3D& operator=(const Point3D&) = default;

    Vec3 position;
    Vec3 first;   // unused by the tool path
    Vec3 second;  // unused by the tool path
    Vec<4, double> colour{0.86, 0.86, 0.86, 1.0};
    int index = -1;
    bool flag = true;
};

}  // namespace ZEL
