/*
 * Checks a smaller form of the scene-graph API: in it, Space resets the camera's pan, zoom and
 * turn, P toggles the manipulator's flagP, and EventHandler has no leave operation. HasLeave tests
 * the last point at compile time, and the file keeps its own EmptyNode that draws nothing.
 */
#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/EventHandler.h"
#include "plugins/scenegraph/SceneGraphNode.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <gtest/gtest.h>

#include <Qt>

#include <type_traits>
#include <utility>

using namespace ZEL::SceneGraph;

namespace {

// This is true only when a T& can call leave() with no arguments; otherwise the substitution fails
// and the primary false template is chosen.
template <typename T, typename = void> struct HasLeave : std::false_type {
};
template <typename T>
struct HasLeave<T, std::void_t<decltype(std::declval<T&>().leave())>> : std::true_type {
};

class EmptyNode : public SceneGraphNode {
public:
    void draw() override { }
    void drawOverlay() override { }
};

}  // namespace

TEST(SceneGraphSkeletonForm, SpaceResetsTheViewAndPTogglesTheFlag)
{
    EmptyNode node;
    Camera& cam = *node.camera;
    cam.pan = ZEL::Vec3(1, 1, 1);
    float step = 1.0f;
    // Moves the pan and zoom away first, so the Space reset shows in both.
    node.dispatchWheel(&step);

    int space = Qt::Key_Space;
    node.dispatchKeyRelease(space, 0);
    EXPECT_EQ(cam.pan, ZEL::Vec3());
    EXPECT_NEAR(cam.distance(), 3.0, 1e-9);
    // After the reset the azimuth is expected to be exactly 1e-6, not zero.
    EXPECT_DOUBLE_EQ(node.manipulator->azimuth, 1e-6);

    EXPECT_FALSE(node.manipulator->flagP);
    int p = Qt::Key_P;
    node.dispatchKeyRelease(p, 0);
    EXPECT_TRUE(node.manipulator->flagP);
}

TEST(SceneGraphSkeletonForm, HandlersHaveNoLeaveOperation)
{
    // Eleven operations: the leave slot is absent in this form.
    struct Probe : EventHandler {
        QString typeName() const override { return "Probe"; }
    };
    Probe probe;
    int key = 0;
    // The default mousePress consumes nothing and stores the button it was given.
    EXPECT_EQ(probe.mousePress(1, 2, 1, 0), 0);
    EXPECT_EQ(probe.button, 1);
    EXPECT_EQ(probe.keyRelease(key, 0), 0);
    // A compile-time check, so a leave() member would stop the build.
    static_assert(!HasLeave<EventHandler>::value, "no leave in this form");
}
