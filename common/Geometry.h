#pragma once

#include "common/Vec.h"

namespace ZEL {

// Intersection of the infinite line p0 + t d with the plane through q with
// normal n. out is written only when the result is true. A line lying in
// the plane meets it at p0.
bool intersectLinePlane(const Vec3& p0, const Vec3& d, const Vec3& q, const Vec3& n, Vec3& out);

// True when p lies in triangle abc (edges and corners included, with a 1e-7
// tolerance) and in its plane.
bool pointInTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

// Line and triangle. When the line meets the plane outside the triangle the
// result is false but out already holds the plane hit.
bool intersectLineTriangle(const Vec3& p0, const Vec3& d, const Vec3& a, const Vec3& b,
                           const Vec3& c, Vec3& out);

}  // namespace ZEL
