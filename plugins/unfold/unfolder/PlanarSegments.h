#pragma once

#include "common/Vec.h"

namespace ZEL {

// Tests on the x and y of points (z is ignored), with an absolute tolerance
// of 1e-6 in the unfolder's units (average edge length 1).

// p lies on the segment q-r.
bool pointOnSegment(const Vec3& p, const Vec3& q, const Vec3& r);

// The segments p-q and r-s cross. Segments that only touch (an end point on
// the other segment) or run along each other do not cross.
bool segmentsIntersect(const Vec3& p, const Vec3& q, const Vec3& r, const Vec3& s);

}  // namespace ZEL
