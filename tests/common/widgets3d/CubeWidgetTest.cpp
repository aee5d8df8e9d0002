// The orientation cube without a GL context: the views of the 26 regions,
// picking and the mouse, on the camera's computed frame.

#include "common/widgets3d/CubeWidget.h"

#include "WidgetsTestUtil.h"

#include "common/widgets3d/WidgetScale.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>

using namespace widgets3d_test;
using ZEL::CubeWidget;
using ZEL::Matrix;
using ZEL::Vec3;

namespace {

constexpr int kFrameWidth = 1000;
constexpr int kFrameHeight = 700;

class CubeWidgetTest : public ::testing::Test {
protected:
    CubeWidgetTest() : cube(&scene, cubeFile()) {}

    void SetUp() override
    {
        ASSERT_EQ(cube.mesh->n_faces(), 44u);
        frame();
    }

    // What a paint does for the camera and the cube: the captured frame,
    // then the cube's transform and pick matrices.
    void frame()
    {
        scene.camera->computeFrame(kFrameWidth, kFrameHeight);
        cube.updateTransform();
        cube.computePickMatrices();
    }

    // Window point (y from the bottom) of a cube point, rounded to a pixel.
    bool windowOf(const Vec3& p, int& x, int& y) const
    {
        const int vp[4] = {cube.pickViewport.raw(0), cube.pickViewport.raw(1),
                           cube.pickViewport.raw(2), cube.pickViewport.raw(3)};
        double wx, wy, wz;
        if (gluProject(p.raw(0), p.raw(1), p.raw(2), cube.pickModelView.data(),
                       cube.pickProjection.data(), vp, &wx, &wy, &wz) != GL_TRUE)
            return false;
        x = static_cast<int>(std::lround(wx));
        y = static_cast<int>(std::lround(wy));
        return true;
    }

    Vec3 centroid(int t) const
    {
        const auto idx = cube.mesh->faceVertexIndices(t);
        return (cube.mesh->vertexPoint(idx.raw(0)) + cube.mesh->vertexPoint(idx.raw(1)) +
                cube.mesh->vertexPoint(idx.raw(2))) /
               3.0;
    }

    // Turns to the standard view of region r.
    void showRegion(int r)
    {
        cube.region = r;
        cube.setOrientation();
        cube.region = -1;
        frame();
    }

    BareScene scene;
    CubeWidget cube;
};

}  // namespace

TEST_F(CubeWidgetTest, EveryRegionTurnsTheCameraToItsStandardView)
{
    const RegionView* views = regionViews();
    for (int r = 0; r < 26; ++r) {
        SCOPED_TRACE(views[r].name);
        // From some other view, with a pan and a zoom: the home view comes first.
        scene.camera->turn(0.4);
        scene.camera->pan = Vec3(3, 4, 5);
        scene.camera->zoom(0.5);
        cube.region = r;
        cube.setOrientation();
        EXPECT_EQ(cube.angle2, 100.0);
        EXPECT_TRUE(vecNear(scene.camera->pan, Vec3(), 0.0));
        EXPECT_TRUE(vecNear(scene.camera->eye, scene.camera->homeEye, 0.0));
        frame();
        EXPECT_TRUE(vecNear(scene.camera->viewDirection(), views[r].eye, 2e-4));
        EXPECT_TRUE(vecNear(screenUp(*scene.camera), views[r].up, 2e-4));
    }
}

TEST_F(CubeWidgetTest, FrontTopBevelIsExactlyTheHomeViewAndOtherRegionsChangeNothing)
{
    scene.camera->turn(1.0);
    cube.region = 24;
    cube.setOrientation();
    EXPECT_TRUE(scene.camera->rotation.isIdentity());

    scene.camera->turn(1.0);
    const Matrix before = scene.camera->rotation;
    for (int r : {-1, 26, 100}) {
        cube.region = r;
        cube.setOrientation();
        EXPECT_EQ(scene.camera->rotation, before) << r;
    }
}

TEST_F(CubeWidgetTest, TrianglesMapToRegions)
{
    const int expected[44] = {0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  7,  8,
                              9,  10, 11, 12, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18,
                              19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25};
    for (int t = 0; t < 44; ++t)
        EXPECT_EQ(CubeWidget::regionOfTriangle(t), expected[t]) << t;
}

TEST_F(CubeWidgetTest, PickFindsEveryTriangleAndItsOtherHalf)
{
    // Each triangle is picked at its centre from a view that shows it.
    for (int t = 0; t < 44; ++t) {
        bool found = false;
        for (int view = 0; view < 26 && !found; ++view) {
            showRegion(view);
            int x, y;
            ASSERT_TRUE(windowOf(centroid(t), x, y));
            Vec3 o, d;
            cube.pickRay(x, y, o, d);
            if (cube.pick(o, d) != t)
                continue;
            found = true;
            const int other = t < 12 || t >= 20 ? (t % 2 == 0 ? t + 1 : t - 1) : -1;
            EXPECT_EQ(cube.partner, other) << "triangle " << t;
        }
        EXPECT_TRUE(found) << "triangle " << t << " is never picked";
    }
}

TEST_F(CubeWidgetTest, PickTakesTheNearestHitAndMissesBesideTheCube)
{
    // Home view: the centre of the cube shows the front-top bevel (the
    // line also crosses the back of the cube, further away).
    Vec3 o, d;
    cube.pickRay(60, 100, o, d);
    EXPECT_EQ(CubeWidget::regionOfTriangle(cube.pick(o, d)), 24);
    cube.pickRay(60, 180, o, d);
    EXPECT_EQ(cube.pick(o, d), -1);
    EXPECT_EQ(cube.partner, -1);
}

TEST_F(CubeWidgetTest, CubeSitsSixtyPixelsFromTheLeftAndAHundredFromTheBottom)
{
    int x, y;
    ASSERT_TRUE(windowOf(Vec3(), x, y));
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 100);
    // The 0.3 wide cube spans 60 pixels across.
    int x1, y1, x2, y2;
    ASSERT_TRUE(windowOf(Vec3(-0.15, 0, 0), x1, y1));
    ASSERT_TRUE(windowOf(Vec3(0.15, 0, 0), x2, y2));
    EXPECT_EQ(std::abs(x2 - x1), 60);
}

TEST_F(CubeWidgetTest, TakesTheMouseOnlyInsideItsArea)
{
    // Strict bounds: 25 < x < 190 and 25 < y < 190.
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{24, 100, false}, {25, 100, false}, {26, 100, true},  {189, 100, true},
                 {190, 100, false}, {100, 25, false}, {100, 26, true}, {100, 190, false}};
    for (const Case& c : cases)
        EXPECT_EQ(cube.inArea(c.x, c.y), c.inside) << c.x << ", " << c.y;

    EXPECT_FALSE(cube.mousePress(24, 100));
    EXPECT_FALSE(cube.dragging);

    // The area grows with the interface scale.
    ZEL::WidgetScale::setSource([] { return 2.0; });
    EXPECT_TRUE(cube.inArea(300, 300));
    EXPECT_FALSE(cube.inArea(40, 100));
    ZEL::WidgetScale::setSource(nullptr);
}

TEST_F(CubeWidgetTest, ClickTurnsToTheRegionAndClearsTheHighlight)
{
    scene.camera->turn(0.7);
    frame();
    // Show the left-front-top corner, then click on its centre.
    showRegion(16);
    int x, y;
    ASSERT_TRUE(windowOf(centroid(18), x, y));  // triangle 18: region 12
    EXPECT_FALSE(cube.mouseMove(x, y));  // hovering is not consuming
    EXPECT_EQ(cube.hovered, 18);
    EXPECT_TRUE(cube.mousePress(x, y));
    EXPECT_TRUE(cube.dragging);
    EXPECT_TRUE(cube.mouseRelease(x, y));
    frame();
    EXPECT_TRUE(vecNear(scene.camera->viewDirection(), Vec3(-0.5, -0.5, kS), 2e-4));
    EXPECT_EQ(cube.hovered, -1);
    EXPECT_EQ(cube.partner, -1);
    EXPECT_EQ(cube.region, -1);
    EXPECT_FALSE(cube.dragging);
    EXPECT_FALSE(cube.moved);

    // A release without a press on the cube is not the cube's.
    EXPECT_FALSE(cube.mouseRelease(x, y));
}

TEST_F(CubeWidgetTest, DragTurnsTheSceneTenTimesFasterAndReleaseKeepsTheView)
{
    const Matrix before = scene.camera->rotation;
    ASSERT_TRUE(cube.mousePress(60, 100));
    EXPECT_TRUE(cube.mouseMove(70, 100));
    EXPECT_TRUE(cube.moved);
    // 10 pixels to the right: 0.03 * pi * 10 / 3 = 0.314 radians about z.
    const Matrix expected = before * axisAngle(Vec3(0, 0, 1), 0.03 * 3.141592653 * 10.0 / 3.0);
    EXPECT_TRUE(matrixNear(scene.camera->rotation, expected, 1e-12));
    EXPECT_EQ(cube.lastX, 70.0);

    const Matrix dragged = scene.camera->rotation;
    EXPECT_TRUE(cube.mouseRelease(70, 100));
    EXPECT_EQ(scene.camera->rotation, dragged);
    EXPECT_FALSE(cube.dragging);
    EXPECT_FALSE(cube.moved);
    EXPECT_EQ(cube.hovered, -1);
}

TEST_F(CubeWidgetTest, DragDoesNotTipOverThePole)
{
    // Looking straight down: a downward drag would tip over the top.
    showRegion(5);
    const Matrix top = scene.camera->rotation;
    ASSERT_TRUE(cube.mousePress(60, 100));
    EXPECT_TRUE(cube.mouseMove(60, 90));
    EXPECT_TRUE(matrixNear(scene.camera->rotation, top, 1e-12));
    // Upwards it tilts, by 0.03 per pixel.
    EXPECT_TRUE(cube.mouseMove(60, 100));
    frame();
    const double elevation = std::asin(scene.camera->viewDirection().raw(2));
    EXPECT_NEAR(elevation, M_PI / 2 - 0.3, 1e-6);
    cube.mouseRelease(60, 100);
}

TEST_F(CubeWidgetTest, HighlightFollowsTheCursorInsideTheAreaOnly)
{
    cube.mouseMove(60, 100);
    const int lit = cube.hovered;
    ASSERT_NE(lit, -1);
    EXPECT_NE(cube.partner, -1);
    // Leaving the area keeps the highlight ...
    cube.mouseMove(300, 400);
    EXPECT_EQ(cube.hovered, lit);
    // ... until the cursor comes back beside the cube.
    cube.mouseMove(60, 180);
    EXPECT_EQ(cube.hovered, -1);
    EXPECT_EQ(cube.partner, -1);
}

TEST(CubeWithoutFileTest, NothingToHitAndPressesPassOn)
{
    BareScene scene;
    CubeWidget cube(&scene, QStringLiteral("no/such/cube.stl"));
    EXPECT_EQ(cube.mesh->n_faces(), 0u);
    scene.camera->computeFrame(kFrameWidth, kFrameHeight);
    cube.updateTransform();
    cube.computePickMatrices();
    EXPECT_FALSE(cube.mouseMove(60, 100));
    EXPECT_EQ(cube.hovered, -1);
    EXPECT_FALSE(cube.mousePress(60, 100));
    EXPECT_FALSE(cube.dragging);
    EXPECT_FALSE(cube.mouseRelease(60, 100));
}
