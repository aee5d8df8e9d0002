// The dashes of the rubber band's edges: a dash, a gap of the same length,
// and again while the line is longer than what is covered plus a dash.

#include "app/editing/DashedLine.h"

#include <gtest/gtest.h>

using namespace ZEL;

TEST(DashedLine, DashesStartAtTheFirstEndAndTheFirstIsAlwaysMade)
{
    const struct {
        double length;
        double dash;
        QList<double> starts;  // where each dash begins along the line
        double dashLength;
    } cases[] = {
        // Shorter than one dash: one whole dash, reaching past the end.
        {0.01, 0.02, {0.0}, 0.02},
        {0.02, 0.02, {0.0}, 0.02},
        {0.05, 0.02, {0.0}, 0.02},
        {0.07, 0.02, {0.0, 0.04}, 0.02},
        {0.095, 0.02, {0.0, 0.04}, 0.02},
        {0.11, 0.02, {0.0, 0.04, 0.08}, 0.02},
        // A negative dash length counts as 1.
        {3.5, -2.0, {0.0, 2.0}, 1.0},
        // Nothing to draw: a zero dash, a line without length.
        {1.0, 0.0, {}, 0.0},
        {1e-7, 0.02, {}, 0.0},
    };
    const Vec3 a(1.0, 2.0, 0.0);
    const Vec3 dir(0.6, -0.8, 0.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", dash " << c.dash);
        const auto dashes = dashedLineSegments(a, a + dir * c.length, c.dash);
        ASSERT_EQ(dashes.size(), c.starts.size());
        for (int i = 0; i < dashes.size(); ++i) {
            const Vec3 from = a + dir * c.starts.at(i);
            const Vec3 to = a + dir * (c.starts.at(i) + c.dashLength);
            EXPECT_NEAR(norm(dashes.at(i).first - from), 0.0, 1e-12) << "dash " << i;
            EXPECT_NEAR(norm(dashes.at(i).second - to), 0.0, 1e-12) << "dash " << i;
        }
    }
}
