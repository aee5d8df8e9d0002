/*
 * Two vector helpers for the cage tools: the distance of a point from a line, and the quaternion
 * that turns one direction onto another, with a fallback axis when the two are parallel or
 * opposite.
 */
#include "plugins/cagebox/core/CageGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZEL {
namespace CageModeling {

double pointLineDistance(const Vec3& linePoint, const Vec3& direction, const Vec3& point)
{
    Vec3 u = direction;
    u.normalize();
    const Vec3 d = point - linePoint;
    const double p = dot(d, u);
    // Squared offset length minus its squared projection on the line, clamped at 0 against
    // rounding; e.g. d=(3,4,0), u=(1,0,0) gives 25-9=16, distance 4.
    const double s = d.sqrLength() - p * p;
    return s < 0.0 ? 0.0 : std::sqrt(s);
}

Quaternion rotationBetween(const Vec3& a, const Vec3& b)
{
    const Vec3 ua = a.normalized();
    const Vec3 ub = b.normalized();
    Vec3 axis = cross(ua, ub);
    if (axis.length() < 1e-7) {
        axis = cross(ua, Vec3(1.0, 0.0, 0.0));
        if (axis.length() < 1e-7)
            axis = cross(ua, Vec3(0.0, 1.0, 0.0));
    }
    const double c = std::clamp(dot(ua, ub), -1.0, 1.0);
    return Quaternion::fromAxisAngle(axis.normalized(), std::acos(c));
}

}  // namespace CageModeling
}  // namespace ZEL
