/*
 * Answers 2D segment questions with cross and dot products of x and y only.
 */
#include "plugins/unfold/unfolder/PlanarSegments.h"

#include <cmath>

namespace ZEL {

namespace {

constexpr double kTolerance = 1e-6;

double cross2(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

double cross2(const Vec3& a, const Vec3& b)
{
    return cross2(a.raw(0), a.raw(1), b.raw(0), b.raw(1));
}

}  // namespace

bool pointOnSegment(const Vec3& p, const Vec3& q, const Vec3& r)
{
    const Vec3 a = q - p;
    const Vec3 b = r - p;
    // Collinear within tolerance, with q and r on opposite sides of p (dot not positive). E.g. p =
    // (1,0), q = (0,0), r = (2,0) give cross 0 and dot −1, so true.
    return std::abs(cross2(a, b)) <= kTolerance
        && a.raw(0) * b.raw(0) + a.raw(1) * b.raw(1) <= kTolerance;
}

bool segmentsIntersect(const Vec3& p, const Vec3& q, const Vec3& r, const Vec3& s)
{
    if (pointOnSegment(p, r, s) || pointOnSegment(q, r, s) || pointOnSegment(r, p, q)
        || pointOnSegment(s, p, q))
        return false;
    // A strict crossing: r and s lie on opposite sides of line p-q, and p and q on opposite sides
    // of line r-s; a zero product, as for overlapping collinear segments, fails.
    if (!(cross2(q - p, s - p) * cross2(q - p, r - p) < -kTolerance))
        return false;
    return cross2(s - r, p - r) * cross2(s - r, q - r) < -kTolerance;
}

}  // namespace ZEL
