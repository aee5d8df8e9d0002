/*
 * Builds the 4x4 matrices of the classic GL and GLU transform calls in double precision, plus the
 * orbit rule that turns a drag into rotations. Each matrix function starts from a default Matrix,
 * which is treated as the identity, and fills only the entries it needs. orbitRotation multiplies
 * its turns onto the caller's rotation matrix in place: first the tilt, then the turn about world
 * z.
 */
#include "common/view/ViewMath.h"

#include "common/Quaternion.h"

#include <cmath>

namespace ZEL {

namespace {

// Unit copy; a zero vector stays as it is (as GLU does).
Vec3 unitOrSame(const Vec3& v)
{
    // Dividing by a zero length would give NaNs; the zero vector is returned unchanged instead.
    const double l = v.length();
    return l == 0.0 ? v : v / l;
}

}  // namespace

// Rows 0 to 2 of the rotation hold side, the corrected up and minus forward, so the viewer looks
// down -z. The translation by -eye first moves the eye to the origin.
Matrix lookAtMatrix(const Vec3& eye, const Vec3& center, const Vec3& up)
{
    const Vec3 forward = unitOrSame(center - eye);
    const Vec3 side = unitOrSame(cross(forward, up));
    // side and forward are at right angles, so this up is perpendicular to both, whatever up was
    // passed in.
    const Vec3 newUp = cross(side, forward);

    Matrix r;
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = side.raw(c);
        r.at(1, c) = newUp.raw(c);
        r.at(2, c) = -forward.raw(c);
    }
    return r * translationMatrix(-eye);
}

Matrix perspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar)
{
    Matrix m;
    const double radians = fovyDegrees / 2.0 * M_PI / 180.0;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0)
        return m;
    const double cotangent = std::cos(radians) / sine;
    m.at(0, 0) = cotangent / aspect;
    m.at(1, 1) = cotangent;
    m.at(2, 2) = -(zFar + zNear) / deltaZ;
    // The -1 in row 3 puts -z of eye space into w, which gives the perspective divide.
    m.at(3, 2) = -1.0;
    m.at(2, 3) = -2.0 * zNear * zFar / deltaZ;
    m.at(3, 3) = 0.0;
    return m;
}

// Maps the box onto -1..1 on each axis. For left = 0 and right = 4, x is scaled by 0.5 and shifted
// by -1, so 0 maps to -1 and 4 maps to 1.
Matrix orthoMatrix(double left, double right, double bottom, double top, double zNear,
                   double zFar)
{
    Matrix m;
    if (left == right || bottom == top || zNear == zFar)
        return m;
    m.at(0, 0) = 2.0 / (right - left);
    m.at(1, 1) = 2.0 / (top - bottom);
    m.at(2, 2) = -2.0 / (zFar - zNear);
    m.at(0, 3) = -(right + left) / (right - left);
    m.at(1, 3) = -(top + bottom) / (top - bottom);
    m.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return m;
}

// Only the last column is set; the upper 3x3 stays the identity.
Matrix translationMatrix(const Vec3& t)
{
    Matrix m;
    m.at(0, 3) = t.raw(0);
    m.at(1, 3) = t.raw(1);
    m.at(2, 3) = t.raw(2);
    return m;
}

void orbitRotation(Matrix& rotation, const Vec3& viewDirection, const Vec3& upAxis,
                   const Vec3& rightAxis, double dy, double tiltFactor, double turnAngle)
{
    // The tilt is refused once |z of up x right| exceeds this and dy would carry the view further
    // past the pole.
    constexpr double kPoleLimit = 0.995;
    const Vec3& v = viewDirection;
    // t points up the screen for positive dy and down for negative; its length is |dy| when upAxis
    // is a unit vector.
    const Vec3 t = upAxis * dy;
    const double tLength = t.length();
    const Vec3 n = tLength > 1e-7 ? t / tLength : t;

    // Horizontal part of v x n.
    Vec3 tiltAxis(v.raw(1) * n.raw(2) - v.raw(2) * n.raw(1),
                  v.raw(2) * n.raw(0) - v.raw(0) * n.raw(2), 0.0);
    tiltAxis.normalize();
    // For tiltFactor 0.003 and dy = -5 with a unit upAxis, the tilt is 0.015 radians about
    // tiltAxis.
    const double tiltAngle = tiltFactor * tLength;

    // z of up x right: near -1 looking straight down, near +1 straight up.
    const double pole = upAxis.raw(0) * rightAxis.raw(1) - rightAxis.raw(0) * upAxis.raw(1);
    // With pole = -0.998 and dy = -4, overTop holds: the tilt is skipped and only the turn about z
    // is applied.
    const bool overTop = pole < -kPoleLimit && dy < 0;
    const bool overBottom = pole > kPoleLimit && dy > 0;
    if (!overTop && !overBottom)
        rotation *= Quaternion::fromAxisAngle(tiltAxis, tiltAngle).toMatrix();
    // The turn about world z is applied even when the tilt was refused, so horizontal drags still
    // work at the poles.
    rotation *= Quaternion::fromAxisAngle(Vec3(0.0, 0.0, 1.0), turnAngle).toMatrix();
}

}  // namespace ZEL
