/*
 * Line, plane and triangle tests with a fixed 1e-7 tolerance; intersectLineTriangle takes the
 * plane hit from intersectLinePlane, then checks it with pointInTriangle.
 */
#include "common/Geometry.h"

#include <cmath>

namespace ZEL {

bool intersectLinePlane(const Vec3& p0, const Vec3& d, const Vec3& q, const Vec3& n, Vec3& out)
{
    const double ln = n.length();
    const double ld = d.length();
    if (ln < 1e-7 || ld < 1e-7)
        return false;
    const double dn = dot(d, n);
    const double g = dot(p0 - q, n);
    // dn / (ld ln) is the cosine between direction and normal. t = -g / dn solves dot(p0 + t d -
    // q, n) = 0: p0 (0, 0, 5), d (0, 0, -1) and the plane z = 0 give t = 5.
    if (std::fabs(dn / (ld * ln)) >= 1e-7) {
        out = p0 + (-g / dn) * d;
        return true;
    }
    // g / ln is p0's distance from the plane.
    if (std::fabs(g / ln) > 1e-7)
        return false;
    out = p0;
    return true;
}

bool pointInTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    if ((a - p).length() < 1e-7 || (b - p).length() < 1e-7 || (c - p).length() < 1e-7)
        return true;
    Vec3 n = cross(b - a, c - a);
    n.normalize();
    const Vec3 u = (p - a).normalized();
    // The test uses a unit vector toward p, so the tolerance bounds an angle, not a distance.
    if (std::fabs(dot(u, n)) > 1e-7)
        return false;
    const Vec3* edges[3][3] = {{&a, &b, &c}, {&b, &c, &a}, {&c, &a, &b}};
    for (const auto& e : edges) {
        const Vec3& start = *e[0];
        const Vec3& end = *e[1];
        const Vec3& opposite = *e[2];
        Vec3 side = cross(n, end - start);
        side.normalize();
        const double s1 = dot((opposite - start).normalized(), side);
        const double s2 = dot((p - start).normalized(), side);
        // p must lie on the same side of each edge as that edge's opposite corner.
        if (s1 * s2 < -1e-7)
            return false;
    }
    return true;
}

bool intersectLineTriangle(const Vec3& p0, const Vec3& d, const Vec3& a, const Vec3& b,
                           const Vec3& c, Vec3& out)
{
    Vec3 n = cross(b - a, c - a);
    if (n.length() > 1e-7)
        n.normalize();
    return intersectLinePlane(p0, d, a, n, out) && pointInTriangle(out, a, b, c);
}

}  // namespace ZEL
