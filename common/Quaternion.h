#pragma once

#include "common/Matrix.h"

namespace ZEL {

// Rotation quaternion (x, y, z, w): vector part first, scalar part last.
// Not kept normalised by the type.
class Quaternion {
public:
    Quaternion() = default;
    Quaternion(double x, double y, double z, double w) : x(x), y(y), z(z), w(w) {}

    // Rotation by angle radians about axis. A zero axis gives (0, 0, 0, 0).
    static Quaternion fromAxisAngle(const Vec3& axis, double angle);
    // The rotation of the upper-left 3x3 block of m.
    static Quaternion fromMatrix(const Matrix& m);
    // The rotation as a matrix; a zero quaternion gives the identity.
    Matrix toMatrix() const;

    Quaternion conjugate() const { return Quaternion(-x, -y, -z, w); }
    // Hamilton product.
    Quaternion operator*(const Quaternion& b) const;
    // q (0, v) q*.
    Vec3 rotate(const Vec3& v) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

}  // namespace ZEL
