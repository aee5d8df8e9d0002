#pragma once

#include "common/Vec.h"

namespace ZEL {

// Axis-aligned bounding box. Starts empty; the first point sets both
// corners.
class AABB {
public:
    void extendPoint(const Vec3& p)
    {
        if (empty) {
            min = p;
            max = p;
            empty = false;
            return;
        }
        min.minimize(p);
        max.maximize(p);
    }

    // Extends by both corners of box; box must hold points.
    void extend(const AABB& box)
    {
        extendPoint(box.min);
        extendPoint(box.max);
    }

    Vec3 size() const { return max - min; }
    Vec3 center() const { return (min + max) * 0.5; }

    bool empty = true;
    Vec3 min;
    Vec3 max;
};

}  // namespace ZEL
