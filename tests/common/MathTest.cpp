/*
 * Unit tests for the vector, matrix, quaternion, bounding-box and geometry helpers. Each test
 * builds small inputs whose answers are known by hand and checks the results exactly or within a
 * tolerance. expectNear compares vectors component by component. rotationZ builds its matrix
 * through a quaternion, so the matrix tests also rely on the quaternion-to-matrix conversion.
 */
#include "common/AABB.h"
#include "common/Geometry.h"
#include "common/Matrix.h"
#include "common/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace ZEL;

namespace {

// Checks each component on its own so that a failure names the component; the default tolerance is
// 1e-12.
void expectNear(const Vec3& a, const Vec3& b, double eps = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

Matrix rotationZ(double angle)
{
    return Quaternion::fromAxisAngle(Vec3(0, 0, 1), angle).toMatrix();
}

}  // namespace

TEST(Vec, LengthAndNormalisation)
{
    Vec3 v(3, 4, 0);
    EXPECT_DOUBLE_EQ(v.length(), 5.0);
    EXPECT_DOUBLE_EQ(v.normalizeLength(), 1.0);
    expectNear(v, Vec3(0.6, 0.8, 0));

    // A vector this short is expected to be left as it is: normalizeLength still returns its
    // length, 1e-8, and normalize returns it unchanged. A zero vector normalizes to zero.
    Vec3 tiny(1e-8, 0, 0);
    EXPECT_DOUBLE_EQ(tiny.normalizeLength(), 1e-8);
    EXPECT_EQ(tiny, Vec3(1e-8, 0, 0));
    EXPECT_EQ(tiny.normalize(), Vec3(1e-8, 0, 0));
    EXPECT_EQ(Vec3().normalized(), Vec3());
}

TEST(Vec, IndexIsRangeChecked)
{
    Vec3 v(1, 2, 3);
    // Past-the-end, negative and far-off indices all throw out_of_range with the same message, and
    // the checked value below shows the refused writes left v as it was.
    for (int bad : {3, -1, 1000}) {
        try {
            v[bad] = 0;
            FAIL() << "index " << bad << " accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Vec::[]");
        }
    }
    EXPECT_EQ(v[2], 3);
}

TEST(Vec, OrderHasTolerance)
{
    using V3i = Vec<3, int>;
    EXPECT_TRUE(V3i(1, 2, 3) < V3i(1, 2, 4));
    EXPECT_FALSE(V3i(1, 2, 4) < V3i(1, 2, 3));
    EXPECT_FALSE(V3i(1, 2, 3) < V3i(1, 2, 3));
    // For doubles, a difference of 5e-8 counts as equal and 2e-7 does not, so the tolerance lies
    // between them; int vectors compare exactly.
    EXPECT_FALSE(Vec3(1, 2, 3) < Vec3(1, 2, 3 + 5e-8));
    EXPECT_TRUE(Vec3(1, 2, 3) < Vec3(1, 2, 3 + 2e-7));
}

TEST(Vec, ArithmeticAndBounds)
{
    EXPECT_EQ(Vec3(1, 2, 3) + Vec3(1, 1, 1), Vec3(2, 3, 4));
    EXPECT_EQ(-Vec3(1, 2, 3), Vec3(-1, -2, -3));
    EXPECT_EQ(2 * Vec3(1, 2, 3), Vec3(2, 4, 6));
    EXPECT_EQ(Vec3(2, 4, 6) / 2u, Vec3(1, 2, 3));
    EXPECT_EQ(dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32);
    EXPECT_EQ(cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1));

    Vec3 m(1, 5, 3);
    m.maximize(Vec3(2, 4, 3));
    EXPECT_EQ(m, Vec3(2, 5, 3));
    m.minimize(Vec3(0, 9, -1));
    EXPECT_EQ(m, Vec3(0, 5, -1));

    // A default box starts empty, and its first extendPoint sets min to that point. Later points
    // widen min and max one component at a time.
    AABB box;
    EXPECT_TRUE(box.empty);
    box.extendPoint(Vec3(1, 1, 1));
    EXPECT_EQ(box.min, Vec3(1, 1, 1));
    box.extendPoint(Vec3(-1, 2, 0));
    EXPECT_EQ(box.min, Vec3(-1, 1, 0));
    EXPECT_EQ(box.max, Vec3(1, 2, 1));
}

TEST(Matrix, ProductsAndIndexing)
{
    Matrix a = rotationZ(M_PI / 2);
    Matrix t;
    t.at(0, 3) = 5;  // translation x
    // Translation is applied first: (0,0,0,1) becomes (5,0,0,1), and the 90 degree turn about z
    // maps that to (0,5,0,1).
    const Matrix product = a * t;
    EXPECT_EQ(a, rotationZ(M_PI / 2));  // operator* leaves both alone

    Matrix acc = a;
    const Matrix returned = (acc *= t);
    EXPECT_EQ(acc, product);
    EXPECT_EQ(returned, product);
    // Rotating the translated point (0,0,0) -> (5,0,0) by 90 degrees.
    const Vec4 p = product.transform(Vec4(0, 0, 0, 1));
    EXPECT_NEAR(p[0], 0, 1e-12);
    EXPECT_NEAR(p[1], 5, 1e-12);

    // A default Matrix is the identity, so flat index 5 lies on the diagonal. Index 16 is one past
    // its 16 entries.
    EXPECT_EQ(Matrix()[5], 1.0);
    try {
        (void)Matrix()[16];
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Matrix::[]");
    }
}

TEST(Quaternion, AxisAngleAndMatrixRoundTrip)
{
    // The axis (0,0,2) has length 2 but is normalized: z is sin(pi/4), not twice that.
    const Quaternion q = Quaternion::fromAxisAngle(Vec3(0, 0, 2), M_PI / 2);
    EXPECT_NEAR(q.x, 0, 1e-15);
    EXPECT_NEAR(q.z, std::sin(M_PI / 4), 1e-15);
    EXPECT_NEAR(q.w, std::cos(M_PI / 4), 1e-15);
    expectNear(q.toMatrix().rotateVector(Vec3(1, 0, 0)), Vec3(0, 1, 0));

    const Quaternion id = Quaternion::fromMatrix(Matrix());
    EXPECT_EQ(id.w, 1.0);
    EXPECT_EQ(id.x, 0.0);

    // A half turn about x: tx is the largest candidate.
    const Quaternion half = Quaternion::fromMatrix(
        Quaternion::fromAxisAngle(Vec3(1, 0, 0), M_PI).toMatrix());
    // A quaternion q and its negative give the same rotation, so only the branch fromMatrix takes
    // fixes the sign seen here.
    EXPECT_NEAR(half.x, -1, 1e-12);
    EXPECT_NEAR(half.w, 0, 1e-12);

    // With a zero axis the tests expect w to be 0 and the matrix to be the identity.
    const Quaternion zero = Quaternion::fromAxisAngle(Vec3(), 1.0);
    EXPECT_EQ(zero.w, 0.0);
    EXPECT_EQ(zero.toMatrix(), Matrix());

    // Any rotation survives matrix -> quaternion -> matrix.
    const Matrix r = Quaternion::fromAxisAngle(Vec3(1, -2, 0.5), 2.2).toMatrix();
    const Matrix back = Quaternion::fromMatrix(r).toMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back[i], r[i], 1e-12);
}

TEST(Geometry, LinePlane)
{
    Vec3 out(9, 9, 9);
    // A line going down from (1,2,5) meets the plane z=0 at (1,2,0).
    ASSERT_TRUE(intersectLinePlane(Vec3(1, 2, 5), Vec3(0, 0, -1), Vec3(), Vec3(0, 0, 1), out));
    expectNear(out, Vec3(1, 2, 0));

    // In the plane: the line's own point.
    ASSERT_TRUE(intersectLinePlane(Vec3(1, 2, 0), Vec3(1, 0, 0), Vec3(), Vec3(0, 0, 1), out));
    expectNear(out, Vec3(1, 2, 0));

    out = Vec3(9, 9, 9);
    EXPECT_FALSE(intersectLinePlane(Vec3(0, 0, 1e-6), Vec3(1, 0, 0), Vec3(), Vec3(0, 0, 1), out));
    EXPECT_FALSE(intersectLinePlane(Vec3(), Vec3(), Vec3(), Vec3(0, 0, 1), out));
    EXPECT_FALSE(intersectLinePlane(Vec3(), Vec3(1, 0, 0), Vec3(), Vec3(), out));
    EXPECT_EQ(out, Vec3(9, 9, 9));
}

TEST(Geometry, PointAndLineInTriangle)
{
    const Vec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // Points on an edge, or within 5e-8 of a corner, count as inside. A point 1e-3 off the plane
    // does not.
    EXPECT_TRUE(pointInTriangle(Vec3(0.25, 0.25, 0), a, b, c));
    EXPECT_TRUE(pointInTriangle(Vec3(0.5, 0, 0), a, b, c));        // on an edge
    EXPECT_TRUE(pointInTriangle(Vec3(1 + 5e-8, 0, 0), a, b, c));   // at a corner
    EXPECT_FALSE(pointInTriangle(Vec3(0.25, 0.25, 1e-3), a, b, c));
    EXPECT_FALSE(pointInTriangle(Vec3(0.8, 0.8, 0), a, b, c));

    Vec3 hit;
    EXPECT_TRUE(intersectLineTriangle(Vec3(0.2, 0.2, 3), Vec3(0, 0, 1), a, b, c, hit));
    expectNear(hit, Vec3(0.2, 0.2, 0));
    EXPECT_FALSE(intersectLineTriangle(Vec3(2, 2, 3), Vec3(0, 0, 1), a, b, c, hit));
    expectNear(hit, Vec3(2, 2, 0));  // the plane hit is still reported
}
