#pragma once

#include "common/Quaternion.h"
#include "common/Vec.h"

namespace ZEL {
namespace CageModeling {

// Distance of point from the line through linePoint along direction (the
// direction is normalised here; a direction of length 1e-7 or less is used
// as it is).
double pointLineDistance(const Vec3& linePoint, const Vec3& direction, const Vec3& point);

// The rotation turning direction a onto direction b. Parallel or opposite
// directions turn about a x (1,0,0), or a x (0,1,0) when that is too short.
Quaternion rotationBetween(const Vec3& a, const Vec3& b);

}  // namespace CageModeling
}  // namespace ZEL
