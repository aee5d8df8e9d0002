// Handle drags in a real OpenGL frame (needs an X display: run under
// xvfb-run): the mouse events go through the model scene to the operation
// manager exactly as the render widget sends them, a frame is painted after
// each one, and every drag ends in one undo record whose undo and redo bring
// the vertices back and forth.

#include <GL/glew.h>

#include "EditingGLFixture.h"
#include "HandleIndex.h"
#include "WorldGeometry.h"

#include "app/editing/OperationManager.h"
#include "app/editing/TransformerElement.h"
#include "app/editing/TransformerInfo.h"
#include "app/editing/TransformerRotateElement.h"
#include "app/editing/TransformerScaleElment.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ZEL;

namespace {

using world_geometry::expectSameVertices;
using world_geometry::worldVertices;
constexpr int kDragWidth = 640;
constexpr int kDragHeight = 480;

template <typename F>
std::vector<Vec3> mapped(const std::vector<Vec3>& points, F f)
{
    std::vector<Vec3> out;
    for (const Vec3& p : points)
        out.push_back(f(p));
    return out;
}

class HandleDragGL : public EditingGLFixture {
protected:
    HandleDragGL() : EditingGLFixture(QSize(kDragWidth, kDragHeight)) {}

    void SetUp() override
    {
        EditingGLFixture::SetUp();
        if (IsSkipped())
            return;
        // A 20 mm cube standing on the bed around the z axis.
        cube = scene->createModel(MeshGenerate::cube(2));
        cube->translation = Vec3(0, 0, 10);
        cube->computeBoundingBox();
        startView();
        cube->setSelected(true);
        frame();
        QObject::connect(manager.get(), &OperationManager::signalElementValueChanged,
                         [this](int type, int axis, double x, double y, double z, double sx,
                                double sy, double sz) {
                             lastValue = {double(type), double(axis), x, y, z, sx, sy, sz};
                         });
    }

    // Window position (y from the bottom) of a world point in the last frame.
    QPoint at(const Vec3& p) const
    {
        const Vec3 w = scene->camera->project(p);
        return QPoint(qRound(w.raw(0)), qRound(w.raw(1)));
    }

    Vec3 anchorOf(int index) const
    {
        Vec3 a;
        manager->elements.at(index)->center(a);
        return a;
    }

    // Where the pick ray through window point p meets the plane z = height.
    Vec3 onLevel(const QPoint& p, double height) const
    {
        Vec3 origin;
        Vec3 dir;
        scene->camera->pickRay(p.x(), p.y(), origin, dir);
        return origin + dir * ((height - origin.raw(2)) / dir.raw(2));
    }

    // Press on the handle, hover and drag in two steps to `to`, release; a
    // frame after every event, as the view paints them. Returns whether the
    // press took the handle.
    bool dragHandle(int index, const QPoint& to)
    {
        const QPoint from = at(anchorOf(index));
        scene->mouseMove(from.x(), from.y());
        frame();
        scene->mousePress(from.x(), from.y(), Qt::LeftButton, 0);
        frame();
        const bool took = manager->activeElement == manager->elements.at(index).get();
        const QPoint half = (from + to) / 2;
        scene->mouseMove(half.x(), half.y());
        frame();
        scene->mouseMove(to.x(), to.y());
        frame();
        scene->mouseRelease(to.x(), to.y(), Qt::LeftButton, 0);
        frame();
        return took;
    }

    TransformerInfo* lastRecord() const
    {
        return manager->undoList.isEmpty()
                   ? nullptr
                   : dynamic_cast<TransformerInfo*>(manager->undoList.last().get());
    }

    // Undo brings back `before`, redo `after`, twice over.
    void expectUndoRedo(const std::vector<Vec3>& before, const std::vector<Vec3>& after)
    {
        for (int round = 0; round < 2; ++round) {
            manager->undo();
            expectSameVertices(worldVertices(cube), before);
            manager->redo();
            expectSameVertices(worldVertices(cube), after);
        }
    }

    Model3D* cube = nullptr;
    std::vector<double> lastValue;
};

}  // namespace

TEST_F(HandleDragGL, XArrowMovesByTheSnappedDistance)
{
    manager->setAdsorbEnabled(true);
    manager->setAdsorbStep(5.0);
    const std::vector<Vec3> before = worldVertices(cube);
    const Vec3 anchor = anchorOf(kArrowX);

    // 12 mm along X (and a little sideways, which does not count) snaps to
    // two whole steps.
    ASSERT_TRUE(dragHandle(kArrowX, at(anchor + Vec3(12, 3, 0))));

    const std::vector<Vec3> after =
        mapped(before, [](const Vec3& p) { return p + Vec3(10, 0, 0); });
    expectSameVertices(worldVertices(cube), after);
    ASSERT_EQ(manager->undoList.size(), 1);
    ASSERT_NE(lastRecord(), nullptr);
    EXPECT_STREQ(lastRecord()->description(), "TransformerInfo: Move 10 0 0 ");
    EXPECT_EQ(lastValue, (std::vector<double>{5, 1, 10, 0, 0, 1, 1, 1}));
    expectUndoRedo(before, after);
}

TEST_F(HandleDragGL, XArrowFollowsTheMouseAlongXOnly)
{
    const Vec3 start = cube->translation;
    const Vec3 anchor = anchorOf(kArrowX);
    const QPoint to = at(anchor + Vec3(10.3, 6, 0));
    ASSERT_TRUE(dragHandle(kArrowX, to));

    // The distance is the mouse's travel along X on the level of the arrow.
    const double dx = onLevel(to, anchor.raw(2)).raw(0) - anchor.raw(0);
    EXPECT_NEAR(dx, 10.3, 1.0);
    EXPECT_NEAR(cube->translation.raw(0), start.raw(0) + dx, 1e-9);
    EXPECT_EQ(cube->translation.raw(1), start.raw(1));
    EXPECT_EQ(cube->translation.raw(2), start.raw(2));
}

TEST_F(HandleDragGL, ZRingTurnsByNinetyDegrees)
{
    const std::vector<Vec3> before = worldVertices(cube);
    auto* ring = static_cast<TransformerRotateElement*>(manager->elements.at(kRingZ).get());
    const Vec3 anchor = anchorOf(kRingZ);
    const Vec3 ringCentre(0, 0, anchor.raw(2));
    const double radius = norm(anchor - ringCentre);

    // Grab the grip in the middle of its square, which opens away from the
    // box, then go a quarter turn counter-clockwise, staying inside the dial
    // (15 degree steps).
    const double grip = 0.024 * scene->camera->distance();
    const Vec3 outward(anchor.raw(0) > 0 ? 1 : -1, anchor.raw(1) > 0 ? 1 : -1, 0);
    const QPoint from = at(anchor + outward * (grip / 2));
    const Vec3 reference = (onLevel(from, anchor.raw(2)) - ringCentre).normalized();
    const Vec3 quarter(-reference.raw(1), reference.raw(0), 0);

    scene->mouseMove(from.x(), from.y());
    frame();
    ASSERT_TRUE(ring->isHovered());
    scene->mousePress(from.x(), from.y(), Qt::LeftButton, 0);
    ASSERT_EQ(manager->activeElement, ring);
    frame();
    const QPoint to = at(ringCentre + quarter * radius);
    scene->mouseMove(to.x(), to.y());
    frame();
    EXPECT_EQ(ring->fineSteps, 0);
    EXPECT_NEAR(ring->totalAngle, M_PI / 2, 1e-12);
    scene->mouseRelease(to.x(), to.y(), Qt::LeftButton, 0);
    frame();

    // About the box centre (0, 0, 10): (x, y) turns into (-y, x).
    const std::vector<Vec3> after =
        mapped(before, [](const Vec3& p) { return Vec3(-p.raw(1), p.raw(0), p.raw(2)); });
    expectSameVertices(worldVertices(cube), after);
    ASSERT_NE(lastRecord(), nullptr);
    EXPECT_STREQ(lastRecord()->description(), "TransformerInfo: Rotation 0 0 10  0 0 1 1.5708");
    EXPECT_NEAR(lastRecord()->angle, M_PI / 2, 1e-12);
    EXPECT_EQ(lastValue[0], 3);
    EXPECT_EQ(lastValue[1], 2);
    EXPECT_NEAR(lastValue[2], 90.0, 1e-9);
    expectUndoRedo(before, after);
}

TEST_F(HandleDragGL, SideHandleScalesByTwoAlongX)
{
    manager->setAdsorbEnabled(true);
    manager->setAdsorbStep(5.0);
    const std::vector<Vec3> before = worldVertices(cube);

    // The -X face (x = -10) stays; the size of 20 is dragged to about 42,
    // which snaps to 40.
    const Vec3 fixed(-10, 0, 0);
    ASSERT_TRUE(dragHandle(kScalePlusX, at(fixed + Vec3(42, 0, 0))));

    const std::vector<Vec3> after = mapped(before, [](const Vec3& p) {
        return Vec3(-10 + 2 * (p.raw(0) + 10), p.raw(1), p.raw(2));
    });
    expectSameVertices(worldVertices(cube), after);
    ASSERT_NE(lastRecord(), nullptr);
    EXPECT_STREQ(lastRecord()->description(), "TransformerInfo: Scale -10 0 0  2 1 1 ");
    EXPECT_EQ(lastValue, (std::vector<double>{4, 0, 40, 20, 20, 2, 1, 1}));
    // The drag baked the scale into the mesh.
    EXPECT_EQ(cube->scale, Vec3(1, 1, 1));
    expectUndoRedo(before, after);
}

TEST_F(HandleDragGL, SideHandleFollowsTheMouse)
{
    const QPoint to = at(Vec3(20, 0, 0));
    ASSERT_TRUE(dragHandle(kScalePlusX, to));
    const double factor = (onLevel(to, 0.0).raw(0) + 10) / 20;
    EXPECT_NEAR(factor, 1.5, 0.05);
    const AABB box = cube->boundingBox();
    EXPECT_NEAR(box.min.raw(0), -10, 1e-9);
    EXPECT_NEAR(box.max.raw(0) - box.min.raw(0), 20 * factor, 1e-9);
    EXPECT_NEAR(box.max.raw(1) - box.min.raw(1), 20, 1e-9);
    EXPECT_NEAR(box.max.raw(2) - box.min.raw(2), 20, 1e-9);
}

TEST_F(HandleDragGL, HoveredHandlesDrawTheirLabels)
{
    // Every handle hovered in turn draws its grip and its dimension texts
    // without a GL error (the frame checks it).
    for (int i = 0; i + 1 < manager->elements.size(); ++i) {
        manager->elements.at(i)->setHovered(true);
        frame();
        manager->elements.at(i)->setHovered(false);
    }
    // The free move element draws its overlay during its own drag, started
    // by a press on the cube's front face.
    const QPoint onCube = at(Vec3(0, -10, 10));
    scene->mousePress(onCube.x(), onCube.y(), Qt::LeftButton, 0);
    ASSERT_EQ(manager->activeElement, manager->elements.last().get());
    scene->mouseMove(onCube.x() + 20, onCube.y() + 10);
    frame();
    scene->mouseRelease(onCube.x() + 20, onCube.y() + 10, Qt::LeftButton, 0);
    frame();
    EXPECT_NE(cube->translation, Vec3(0, 0, 10));
    EXPECT_EQ(cube->translation.raw(2), 10);
}
