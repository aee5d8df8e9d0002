/*
 * Assertion helpers for the view tests: matrixNear compares all 16 elements with a tolerance
 * scaled by the expected value, vecNear compares by Euclidean distance, and axisAngle builds a
 * rotation matrix through a quaternion.
 */
#pragma once

#include "common/Matrix.h"
#include "common/Quaternion.h"
#include "common/Vec.h"

#include <gtest/gtest.h>

#include <cmath>

inline ::testing::AssertionResult matrixNear(const ZEL::Matrix& a, const ZEL::Matrix& b,
                                             double tol)
{
    for (int i = 0; i < 16; ++i) {
        /* With b at 50 and tol 1e-6 the allowed gap is 5e-5, and below magnitude 1 the tolerance
           is absolute; the negated test makes a NaN element fail. */
        const double scale = std::max(1.0, std::fabs(b.data()[i]));
        if (!(std::fabs(a.data()[i] - b.data()[i]) <= tol * scale))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a.data()[i] << " vs " << b.data()[i];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult vecNear(const ZEL::Vec3& a, const ZEL::Vec3& b, double tol)
{
    if ((a - b).length() <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.raw(0) << ", " << a.raw(1) << ", "
                                         << a.raw(2) << ") vs (" << b.raw(0) << ", " << b.raw(1)
                                         << ", " << b.raw(2) << ")";
}

inline ZEL::Matrix axisAngle(const ZEL::Vec3& axis, double angle)
{
    return ZEL::Quaternion::fromAxisAngle(axis, angle).toMatrix();
}
