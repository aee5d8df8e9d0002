/*
 * Checks Camera's headless maths and then its OpenGL side. The maths covers the starting state,
 * the perspective and orthographic projections, the frame copies made by computeFrame,
 * project/unproject/pickRay, the zoom bounds and turn, tilt and home. The last test loads the
 * camera into an offscreen context and compares what OpenGL holds with the same maths. GLEW's
 * header comes first because it must precede any other GL header.
 */
#include <GL/glew.h>

#include "support/OffscreenGL.h"
#include "ViewTestUtil.h"

#include "common/view/Camera.h"
#include "common/view/ViewMath.h"

#include <gtest/gtest.h>

#include <cmath>

using ZEL::Camera;
using ZEL::Matrix;
using ZEL::Vec3;

namespace {

// The home eye (0, -200, 200) looks at the origin, so its distance is sqrt(200² + 200²) ≈ 282.84.
const double kInitialDistance = 200.0 * std::sqrt(2.0);

// Near and far planes read back from a perspective or orthographic matrix.
double perspectiveNear(const Matrix& p) { return p.at(2, 3) / (p.at(2, 2) - 1.0); }
// With p(2,2) = (f+n)/(n-f) and p(2,3) = 2fn/(n-f), p(2,2)-1 = 2f/(n-f) and p(2,2)+1 = 2n/(n-f),
// so the two quotients give n and f.
double perspectiveFar(const Matrix& p) { return p.at(2, 3) / (p.at(2, 2) + 1.0); }

}  // namespace

TEST(Camera, StartsWithTheHomeViewAndEmptyCopies)
{
    Camera c;
    EXPECT_EQ(c.eye, Vec3(0, -200, 200));
    EXPECT_EQ(c.homeEye, Vec3(0, -200, 200));
    EXPECT_EQ(c.center, Vec3(0, 0, 0));
    EXPECT_EQ(c.up, Vec3(0, 0, 1));
    EXPECT_EQ(c.viewport, ZEL::Vec4i(0, 0, 0, 0));
    EXPECT_TRUE(c.projectionMatrix.isIdentity());
    EXPECT_TRUE(c.modelViewMatrix.isIdentity());
    EXPECT_TRUE(c.rotation.isIdentity());
    EXPECT_EQ(c.pan, Vec3(0, 0, 0));
    EXPECT_EQ(c.width, 0);
    EXPECT_EQ(c.height, 0);
    EXPECT_FALSE(c.orthographic);
    EXPECT_NEAR(c.distance(), kInitialDistance, 1e-9);
    // Before any frame the copies are the identity: the view direction is
    // the eye-space z axis itself.
    EXPECT_TRUE(vecNear(c.viewDirection(), Vec3(0, 0, 1), 1e-12));
}

TEST(Camera, PerspectiveProjectionFollowsTheDistance)
{
    Camera c;
    const Matrix p = c.projectionFor(1000, 700);
    // Far is five times the eye distance, 5 × 282.84 ≈ 1414.2, and near stays at 0.01. A 45°
    // vertical field gives p(1,1) = cot 22.5°, and p(0,0) scales that by height over width,
    // 700/1000.
    EXPECT_NEAR(perspectiveFar(p), 5.0 * kInitialDistance, 1e-6);
    EXPECT_NEAR(perspectiveFar(p), 1414.2, 0.05);
    EXPECT_NEAR(perspectiveNear(p), 0.01, 1e-9);
    const double cot = 1.0 / std::tan(22.5 * M_PI / 180.0);
    EXPECT_NEAR(p.at(1, 1), cot, 1e-12);
    EXPECT_NEAR(p.at(0, 0), cot * 700.0 / 1000.0, 1e-12);
    // The -1 in the last row makes clip w equal eye-space -z, the perspective divide.
    EXPECT_EQ(p.at(3, 2), -1.0);

    // Halving the distance to 141.42 halves the far plane to about 707.1.
    c.zoom(0.5);
    EXPECT_NEAR(perspectiveFar(c.projectionFor(1000, 700)), 2.5 * kInitialDistance, 1e-6);
}

TEST(Camera, OrthographicVolumeScalesWithViewSizeAndDistance)
{
    Camera c;
    EXPECT_TRUE(c.setOrthographic(true));
    Matrix p = c.projectionFor(1000, 700);
    // The view spans x in +-206.45 and y in +-144.5; depth +-1000.
    EXPECT_NEAR(1.0 / p.at(0, 0), 206.45, 0.01);
    EXPECT_NEAR(1.0 / p.at(1, 1), 144.52, 0.01);
    // One pixel spans 2 × 282.84 / 1370 ≈ 0.4129 units, so 500 pixels give a half width of 206.45
    // and 350 give 144.52; the depth range is fixed at 2000, from -1000 to +1000.
    EXPECT_NEAR(-2.0 / p.at(2, 2), 2000.0, 1e-9);
    EXPECT_NEAR(p.at(0, 3), 0.0, 1e-12);
    // One pixel spans 2 * d / 1370 model units.
    EXPECT_NEAR(2.0 / p.at(0, 0) / 1000.0, 2.0 * kInitialDistance / 1370.0, 1e-12);

    // Half the distance, half the visible width.
    c.eye = c.center + (c.eye - c.center) * 0.5;
    p = c.projectionFor(1000, 700);
    EXPECT_NEAR(1.0 / p.at(0, 0), 206.45 / 2.0, 0.01);
    EXPECT_NEAR(1.0 / p.at(1, 1), 144.52 / 2.0, 0.01);
}

TEST(Camera, OrthographicSwitchWaitsForTheNextFrame)
{
    Camera c;
    c.computeFrame(1000, 700);
    const Matrix before = c.projectionMatrix;
    const Vec3 ndcBefore = c.toNormalizedDevice(Vec3(30, 40, 5));

    // Switching only sets the flag: the projection copy and toNormalizedDevice, which reads it,
    // keep the old frame until computeFrame runs.
    c.setOrthographic(true);
    EXPECT_EQ(c.projectionMatrix, before);
    EXPECT_TRUE(vecNear(c.toNormalizedDevice(Vec3(30, 40, 5)), ndcBefore, 0));

    // Without arguments computeFrame reuses the last size, 1000 × 700, as the comparison below
    // shows.
    c.computeFrame();
    EXPECT_TRUE(matrixNear(c.projectionMatrix, c.projectionFor(1000, 700), 0));
    EXPECT_NE(c.projectionMatrix, before);
}

TEST(Camera, InitialViewLooksAtTheCenterFromFrontAbove)
{
    Camera c;
    c.computeFrame(1000, 700);
    EXPECT_EQ(c.viewport, ZEL::Vec4i(0, 0, 1000, 700));
    const double h = std::sqrt(0.5);
    // viewDirection is the eye-space +z axis in model coordinates, pointing from the center back
    // to the eye: (0, -200, 200) / 282.84 = (0, -h, h).
    EXPECT_TRUE(vecNear(c.viewDirection(), Vec3(0, -h, h), 1e-12));

    // The center lies straight ahead at the view distance.
    const ZEL::Vec4 eyeSpace = c.modelViewMatrix.transform(ZEL::Vec4(0, 0, 0, 1));
    EXPECT_TRUE(vecNear(Vec3(eyeSpace.raw(0), eyeSpace.raw(1), eyeSpace.raw(2)),
                        Vec3(0, 0, -kInitialDistance), 1e-9));
    // The center lands on the middle of the 1000 × 700 viewport, (500, 350).
    const Vec3 win = c.project(c.center);
    EXPECT_NEAR(win.raw(0), 500.0, 1e-9);
    EXPECT_NEAR(win.raw(1), 350.0, 1e-9);
    const Vec3 ndc = c.toNormalizedDevice(c.center);
    EXPECT_NEAR(ndc.raw(0), 0.0, 1e-12);
    EXPECT_NEAR(ndc.raw(1), 0.0, 1e-12);

    // Screen up is +y/+z in the model, screen right +x.
    const Vec3 right = c.project(Vec3(10, 0, 0)) - win;
    EXPECT_GT(right.raw(0), 0.0);
    EXPECT_NEAR(right.raw(1), 0.0, 1e-9);
    EXPECT_GT((c.project(Vec3(0, 0, 10)) - win).raw(1), 0.0);
}

TEST(Camera, RotationAndPanActOnModelPointsBeforeTheLookAt)
{
    Camera c;
    c.pan = Vec3(10, 0, 0);
    c.rotation = axisAngle(Vec3(0, 0, 1), M_PI / 2);
    c.computeFrame(800, 600);
    // The model-view is lookAt × rotation × translation(pan), so a model point is shifted by the
    // pan first, then rotated, then viewed.
    EXPECT_TRUE(matrixNear(c.modelViewMatrix,
                           ZEL::lookAtMatrix(c.eye, c.center, c.up) * c.rotation *
                               ZEL::translationMatrix(c.pan),
                           1e-12));
    // The model point -pan lands on the center of the view.
    const Vec3 win = c.project(Vec3(-10, 0, 0));
    EXPECT_NEAR(win.raw(0), 400.0, 1e-9);
    EXPECT_NEAR(win.raw(1), 300.0, 1e-9);
    // Turned a quarter about z, the model's -y axis (shifted by the pan)
    // points to the screen's right.
    const Vec3 side = c.project(Vec3(-10, -20, 0));
    EXPECT_GT(side.raw(0), 400.0);
    EXPECT_NEAR(side.raw(1), 300.0, 1e-9);
}

TEST(Camera, ProjectAndUnprojectAreInverse)
{
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera c;
        c.setOrthographic(ortho);
        c.rotation = axisAngle(Vec3(1, 2, 3), 0.7);
        c.pan = Vec3(-5, 12, 3);
        c.computeFrame(640, 480);
        for (const Vec3& p : {Vec3(0, 0, 0), Vec3(40, -30, 12), Vec3(-80, 5, 60)}) {
            const Vec3 win = c.project(p);
            // Both modes must invert within 1e-7 after an arbitrary rotation and pan.
            EXPECT_TRUE(vecNear(c.unproject(win), p, 1e-7));
        }
    }
}

TEST(Camera, PickRayThroughTheCenterPixelFollowsTheViewLine)
{
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera c;
        c.setOrthographic(ortho);
        c.computeFrame(1000, 700);
        Vec3 origin, direction;
        c.pickRay(500, 350, origin, direction);
        const Vec3 line = (c.center - c.eye).normalized();
        EXPECT_TRUE(vecNear(direction.normalized(), line, 1e-9));
        // The origin sits at window depth 0.2, not on the near plane.
        EXPECT_NEAR(c.project(origin).raw(2), 0.2, 1e-9);
        EXPECT_NEAR(c.project(origin + direction).raw(2), 1.0, 1e-9);
    }
}

TEST(Camera, SingularCopiesGiveZeroResults)
{
    Camera c;
    c.computeFrame(1000, 700);
    // With an all-zero projection nothing can be inverted, and project, unproject and pickRay each
    // give zero vectors.
    for (int i = 0; i < 16; ++i)
        c.projectionMatrix[i] = 0.0;
    EXPECT_EQ(c.project(Vec3(1, 2, 3)), Vec3(0, 0, 0));
    EXPECT_EQ(c.unproject(Vec3(10, 20, 0.5)), Vec3(0, 0, 0));
    Vec3 origin(1, 1, 1), direction(1, 1, 1);
    c.pickRay(10, 20, origin, direction);
    EXPECT_EQ(origin, Vec3(0, 0, 0));
    EXPECT_EQ(direction, Vec3(0, 0, 0));

    // A point in the eye plane of a perspective view has no window position.
    Camera e;
    e.eye = Vec3(0, 0, 100);
    e.up = Vec3(0, 1, 0);
    e.computeFrame(100, 100);
    // Seen from (0, 0, 100), the point (5, 0, 100) has eye-space z 0, so its clip w is 0 and it
    // has no window position.
    EXPECT_EQ(e.project(Vec3(5, 0, 100)), Vec3(0, 0, 0));
}

TEST(Camera, ZoomStaysStrictlyBetween10And1000)
{
    struct Case {
        double distance;
        double factor;
        double expected;
    };
    // zoom multiplies the distance by the factor and takes the result only when it lies strictly
    // between 10 and 1000: 11 × 0.95 = 10.45 and 952 × 1.05 = 999.6 are taken, while 10.4 × 0.95 =
    // 9.88 is refused.
    const Case cases[] = {
        {200.0, 1.1, 220.0},    {200.0, 1 / 1.1, 200.0 / 1.1},
        {10.5, 1 / 1.1, 10.5},  // 9.55 is below 10
        {950.0, 1.1, 950.0},    // 1045 is above 1000
        {10.4, 0.95, 10.4},     // 9.88 is not above 10
        {999.0, 1.05, 999.0},   {11.0, 0.95, 10.45},
        {952.0, 1.05, 999.6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.distance << " x " << k.factor);
        Camera c;
        c.center = Vec3(5, 5, 0);
        // (0, -3, 4) normalized is (0, -0.6, 0.8); the zoom must keep that direction and the
        // center.
        c.eye = c.center + Vec3(0, -3, 4).normalized() * k.distance;
        const Vec3 dir = (c.eye - c.center).normalized();
        // zoom reports true only when the distance changed, so a refused factor gives false.
        EXPECT_EQ(c.zoom(k.factor), k.expected != k.distance);
        EXPECT_NEAR(c.distance(), k.expected, 1e-9);
        EXPECT_TRUE(vecNear((c.eye - c.center).normalized(), dir, 1e-12));
        EXPECT_EQ(c.center, Vec3(5, 5, 0));
    }
}

TEST(Camera, StandardViews)
{
    Camera c;
    c.computeFrame(1000, 700);

    // Left then right brings the rotation back.
    c.turn(-M_PI / 4);
    // turn rotates about the model's z axis and adds up; the opposite turn gives the identity
    // again.
    EXPECT_TRUE(matrixNear(c.rotation, axisAngle(Vec3(0, 0, 1), -M_PI / 4), 1e-15));
    c.turn(M_PI / 4);
    EXPECT_TRUE(matrixNear(c.rotation, Matrix(), 1e-15));

    // Tilting turns about the screen's horizontal axis, which for the
    // initial view is the model's x axis.
    c.tilt(M_PI / 12);
    EXPECT_TRUE(matrixNear(c.rotation, axisAngle(Vec3(1, 0, 0), M_PI / 12), 1e-12));
    c.computeFrame();
    // Tilting down looks more from above: the view direction rises.
    EXPECT_GT(c.viewDirection().raw(2), std::sqrt(0.5) + 0.1);
    c.tilt(-M_PI / 12);
    EXPECT_TRUE(matrixNear(c.rotation, Matrix(), 1e-12));

    // Home restores everything that describes the view.
    c.turn(1.0);
    c.pan = Vec3(3, 4, 5);
    c.center = Vec3(1, 1, 1);
    c.up = Vec3(0, 1, 0);
    // 282.84 × 2 ≈ 565.7 is within the bounds, so the eye really moves before home puts it back.
    c.zoom(2.0);
    c.home();
    EXPECT_EQ(c.eye, c.homeEye);
    EXPECT_EQ(c.homeEye, Vec3(0, -200, 200));
    EXPECT_EQ(c.center, Vec3(0, 0, 0));
    EXPECT_EQ(c.up, Vec3(0, 0, 1));
    EXPECT_TRUE(c.rotation.isIdentity());
    EXPECT_EQ(c.pan, Vec3(0, 0, 0));
}

// The headless maths must describe exactly what OpenGL gets loaded.
TEST(CameraGl, ApplyLoadsWhatTheHeadlessMathsComputes)
{
    OffscreenGL gl;
    REQUIRE_GL(gl);

    struct Setup {
        bool ortho;
        Vec3 eye;
        Matrix rotation;
        Vec3 pan;
    };
    const Setup setups[] = {
        {false, Vec3(0, -200, 200), Matrix(), Vec3()},
        {true, Vec3(0, -200, 200), Matrix(), Vec3()},
        {false, Vec3(30, -90, 40), axisAngle(Vec3(1, -2, 0.5), 0.8), Vec3(12, -7, 3)},
        {true, Vec3(-50, 20, 300), axisAngle(Vec3(0, 0, 1), 2.0), Vec3(-4, 9, 0)},
    };
    for (const Setup& s : setups) {
        Camera c;
        c.setOrthographic(s.ortho);
        c.eye = s.eye;
        c.rotation = s.rotation;
        c.pan = s.pan;

        c.setViewport(1000, 700);
        EXPECT_EQ(c.width, 1000);
        EXPECT_EQ(c.height, 700);
        GLint depthBefore = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        // apply pushes one matrix onto the model-view stack, which popMatrix below must take off
        // again; the depth checks hold both to that.
        c.apply();
        GLint depthInside = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthInside);
        EXPECT_EQ(depthInside, depthBefore + 1);

        EXPECT_EQ(c.viewport, ZEL::Vec4i(0, 0, 1000, 700));
        // GL keeps single-precision matrices.
        EXPECT_TRUE(matrixNear(c.projectionMatrix, c.projectionFor(1000, 700), 1e-5));
        EXPECT_TRUE(matrixNear(c.modelViewMatrix, c.viewMatrix(), 1e-5));

        // The lights were placed under the complete model-view matrix.
        GLfloat light0[4];
        glGetLightfv(GL_LIGHT0, GL_POSITION, light0);
        // OpenGL stores a light's position transformed by the model-view current at the time, so
        // light 0, the direction (7, -5, 8, 0), must read back as the model-view times it.
        const ZEL::Vec4 expected = c.modelViewMatrix.transform(ZEL::Vec4(7, -5, 8, 0));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(light0[i], expected.raw(i), 1e-4);

        c.popMatrix();
        GLint depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
        // The whole apply and pop sequence must leave no OpenGL error behind.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}
