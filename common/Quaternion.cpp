/*
 * Builds, composes and converts rotation quaternions. fromAxisAngle and fromMatrix create them,
 * operator* composes them, rotate applies q v q*, and toMatrix fills only the 3x3 block of an
 * identity Matrix.
 */
#include "common/Quaternion.h"

#include <cmath>
#include <limits>

namespace ZEL {

Quaternion Quaternion::fromAxisAngle(const Vec3& axis, double angle)
{
    const double len = axis.length();
    Vec3 u = axis;
    if (len > 1e-7)
        u = axis / len;
    else if (len < std::numeric_limits<double>::min())
        return Quaternion(0, 0, 0, 0);
    // The half angle: a rotation of π about z gives s = 1 and (0, 0, 1, 0).
    const double s = std::sin(angle * 0.5);
    return Quaternion(s * u.raw(0), s * u.raw(1), s * u.raw(2), std::cos(angle * 0.5));
}

Quaternion Quaternion::fromMatrix(const Matrix& m)
{
    auto e = [&m](int r, int c) { return m.at(r, c); };
    // For a rotation block these are 4w², 4x², 4y², 4z²; they always sum to 4, so the largest is
    // at least 1.
    const double t[4] = {
        1 + e(0, 0) + e(1, 1) + e(2, 2),  // w
        1 + e(0, 0) - e(1, 1) - e(2, 2),  // x
        1 - e(0, 0) + e(1, 1) - e(2, 2),  // y
        1 - e(0, 0) - e(1, 1) + e(2, 2),  // z
    };
    int chosen = 0;
    for (int i = 1; i < 4; ++i)
        if (t[i] > t[chosen])
            chosen = i;
    const double tc = t[chosen];
    // h = 1/(2√tc), so tc·h is the chosen component's size; for the identity, t = {4,0,0,0}, h =
    // 0.25 and w = 1.
    const double h = std::sqrt(0.25 / tc);
    switch (chosen) {
    case 0:
        return Quaternion((e(2, 1) - e(1, 2)) * h, (e(0, 2) - e(2, 0)) * h,
                          (e(1, 0) - e(0, 1)) * h, tc * h);
    // Cases 1 to 3 give the negated quaternion, which is the same rotation, so w can come out
    // negative.
    case 1:
        return Quaternion(-tc * h, -(e(0, 1) + e(1, 0)) * h, -(e(0, 2) + e(2, 0)) * h,
                          (e(1, 2) - e(2, 1)) * h);
    case 2:
        return Quaternion(-(e(0, 1) + e(1, 0)) * h, -tc * h, -(e(1, 2) + e(2, 1)) * h,
                          (e(2, 0) - e(0, 2)) * h);
    default:
        return Quaternion(-(e(0, 2) + e(2, 0)) * h, -(e(1, 2) + e(2, 1)) * h, -tc * h,
                          (e(0, 1) - e(1, 0)) * h);
    }
}

Matrix Quaternion::toMatrix() const
{
    Matrix m;
    const double e = x * x + y * y + z * z + w * w;
    if (std::fabs(e) < std::numeric_limits<double>::min())
        return m;
    // Dividing by the squared norm makes a quaternion that is not unit still give a pure rotation.
    const double s = 2.0 / e;
    m.at(0, 0) = 1 - s * (y * y + z * z);
    m.at(0, 1) = s * (x * y - w * z);
    m.at(0, 2) = s * (x * z + w * y);
    m.at(1, 0) = s * (x * y + w * z);
    m.at(1, 1) = 1 - s * (x * x + z * z);
    m.at(1, 2) = s * (y * z - w * x);
    m.at(2, 0) = s * (x * z - w * y);
    m.at(2, 1) = s * (y * z + w * x);
    m.at(2, 2) = 1 - s * (x * x + y * y);
    return m;
}

Quaternion Quaternion::operator*(const Quaternion& b) const
{
    return Quaternion(w * b.x + x * b.w + y * b.z - z * b.y,
                      w * b.y - x * b.z + y * b.w + z * b.x,
                      w * b.z + x * b.y - y * b.x + z * b.w,
                      w * b.w - x * b.x - y * b.y - z * b.z);
}

Vec3 Quaternion::rotate(const Vec3& v) const
{
    // Uses the conjugate, not the inverse, so a non-unit q also scales v by |q|².
    const Quaternion r = *this * Quaternion(v.raw(0), v.raw(1), v.raw(2), 0.0) * conjugate();
    return Vec3(r.x, r.y, r.z);
}

}  // namespace ZEL
