#pragma once

// Point comparison for the model tests: each of the three components within
// eps, a failure naming what was compared and the component.

#include "common/Vec.h"

#include <gtest/gtest.h>

#include <string>

namespace PointsNear {

inline void expectNear(const ZEL::Vec3& a, const ZEL::Vec3& b, double eps, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a.raw(i), b.raw(i), eps) << what << " component " << i;
}

}  // namespace PointsNear
