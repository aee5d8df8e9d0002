/*
 * Checks how SceneGraphNode passes mouse, key and wheel events along its list of handlers and to
 * its built-in camera manipulator, how that list is changed and searched, how the manipulators
 * zoom, turn, pan and jump to standard views, and how the camera unprojects screen points. Each
 * test builds a fresh EmptyNode, whose camera starts at distance 3 looking at the origin, and
 * watches handlers through RecordingHandler's shared log. Mouse events reach the manipulator even
 * after a handler consumed them, while keys and wheel steps reach it only when no handler did.
 */
#include "SceneGraphTestSupport.h"

#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <gtest/gtest.h>

#include <Qt>

#include <cmath>
#include <memory>

using namespace ZEL::SceneGraph;

namespace {

// Returns the handler so a test can still change it, for example by disabling it.
std::shared_ptr<RecordingHandler> addRecorder(SceneGraphNode& node, const QString& label,
                                              QStringList* log, QStringList consumes = {})
{
    auto h = std::make_shared<RecordingHandler>(label, log);
    h->consumes = std::move(consumes);
    node.addEventHandler(h);
    return h;
}

}  // namespace

TEST(SceneGraphNode, MouseEventsReachTheCameraHandlerBeforeAConsumingHandler)
{
    EmptyNode node;
    QStringList log;
    // "a" consumes every mouse kind, so "b" must not appear in the log.
    addRecorder(node, "a", &log, {"move", "press", "release", "leave"});
    addRecorder(node, "b", &log);

    node.dispatchMousePress(10, 20, Qt::RightButton, 0);
    node.dispatchMouseMove(30, 40);
    node.dispatchMouseRelease(30, 40, Qt::RightButton, 0);
    node.dispatchLeave();

    // The camera handler saw the press and the move although "a" consumed
    // them; "b" never saw them.
    EXPECT_EQ(node.manipulator->lastX, 30);
    EXPECT_EQ(node.manipulator->lastY, 40);
    // The release reached the manipulator too, leaving no button held.
    EXPECT_EQ(node.manipulator->button, 0);
    EXPECT_EQ(log, QStringList({"a:press", "a:move", "a:release", "a:leave"}));
}

TEST(SceneGraphNode, KeysAndWheelReachTheCameraHandlerOnlyWhenNoHandlerConsumed)
{
    struct Case {
        const char* consumed;
        bool cameraMoves;
    };
    // The cases consume nothing, only the key, or only the wheel step.
    for (const Case& c : {Case {"", true}, Case {"keyRelease", false}, Case {"wheel", false}}) {
        SCOPED_TRACE(c.consumed);
        EmptyNode node;
        QStringList log;
        addRecorder(node, "a", &log, {QString(c.consumed)});
        Camera& cam = *node.camera;
        const ZEL::Matrix rotation = cam.rotationMatrix;

        // The key goes first and the wheel second, so the distance shows only the wheel: 3.0 × 1.1
        // = 3.3 when the step got through, 3.0 when it was consumed.
        int key = Qt::Key_F;
        node.dispatchKeyRelease(key, 0);
        float step = 120.0f;
        node.dispatchWheel(&step);

        if (c.cameraMoves) {
            EXPECT_NE(cam.rotationMatrix, rotation);
            EXPECT_NEAR(cam.distance(), 3.3, 1e-6);
        } else if (QString(c.consumed) == "keyRelease") {
            EXPECT_EQ(cam.rotationMatrix, rotation);
            EXPECT_NEAR(cam.distance(), 3.3, 1e-6);
        } else {
            EXPECT_NE(cam.rotationMatrix, rotation);
            EXPECT_NEAR(cam.distance(), 3.0, 1e-6);
        }
    }
}

TEST(SceneGraphNode, DisabledHandlersAndCameraHandlerSeeNothing)
{
    EmptyNode node;
    QStringList log;
    // "off" would consume moves and key releases, but a disabled handler is skipped and cannot
    // stop "on".
    auto off = addRecorder(node, "off", &log, {"move", "keyRelease"});
    off->enabled = false;
    addRecorder(node, "on", &log);
    // With the manipulator disabled, neither the camera's eye nor its held button may change.
    node.manipulator->enabled = false;
    const ZEL::Vec3 eye = node.camera->eye;

    node.dispatchMousePress(5, 5, Qt::RightButton, 0);
    node.dispatchMouseMove(50, 50);
    float step = -120.0f;
    node.dispatchWheel(&step);
    int key = Qt::Key_W;
    node.dispatchKeyRelease(key, 0);

    EXPECT_EQ(node.camera->eye, eye);
    EXPECT_EQ(node.manipulator->button, 0);
    EXPECT_EQ(log, QStringList({"on:press", "on:move", "on:wheel", "on:keyRelease"}));
}

TEST(SceneGraphNode, HandlersAddedDuringADispatchCountFromTheNextEvent)
{
    EmptyNode node;
    QStringList log;

    class Adder : public RecordingHandler {
    public:
        using RecordingHandler::RecordingHandler;
        int mouseMove(int x, int y) override
        {
            // The size check adds the late handler only once, on the first move.
            if (target->eventHandlers.size() == 1)
                target->addEventHandler(std::make_shared<RecordingHandler>("late", log));
            return RecordingHandler::mouseMove(x, y);
        }
        SceneGraphNode* target = nullptr;
    };
    auto adder = std::make_shared<Adder>("adder", &log);
    adder->target = &node;
    node.addEventHandler(adder);

    node.dispatchMouseMove(1, 1);
    node.dispatchMouseMove(2, 2);
    // "late" is missing from the first move's log, so a handler added during a dispatch only
    // counts from the next event.
    EXPECT_EQ(log, QStringList({"adder:move", "adder:move", "late:move"}));
}

TEST(SceneGraphNode, RemovesEveryMatchByNameOrTypeAndFindsByType)
{
    EmptyNode node;
    QStringList log;
    const struct {
        const char* name;
        const char* type;
    } handlers[] = {{"op", "A"}, {"op", "B"}, {"other", "B"}, {"op", "C"}, {"other", "B"}};
    for (const auto& h : handlers)
        node.addEventHandler(std::make_shared<RecordingHandler>("x", &log, h.name, h.type));

    // The search by type returns the first match, at index 1.
    EXPECT_EQ(node.findEventHandler("B").get(), node.eventHandlers.at(1).get());
    EXPECT_FALSE(node.findEventHandler("Z"));

    node.removeEventHandlers("op");  // the first two stand next to each other
    ASSERT_EQ(node.eventHandlers.size(), 2);
    // Both handlers left are named "other" and both have type "B".
    EXPECT_EQ(node.eventHandlers.at(0)->handlerName(), "other");

    node.removeEventHandlersByType("B");
    EXPECT_TRUE(node.eventHandlers.isEmpty());
}

TEST(NormalManipulator, WheelZoomsByTenPercentAndStopsAtHalfAUnit)
{
    EmptyNode node;
    Camera& cam = *node.camera;
    float out = 1.0f;
    node.dispatchWheel(&out);
    // A positive step zooms out by a tenth: 3.0 becomes 3.3.
    EXPECT_NEAR(cam.distance(), 3.0 * 1.1f, 1e-6);

    float in = 0.0f;  // zero zooms in
    // Forty zoom-in steps from 3.3 would go far below half a unit, so the distance is held at the
    // 0.5 floor.
    for (int i = 0; i < 40; ++i)
        node.dispatchWheel(&in);
    EXPECT_DOUBLE_EQ(cam.distance(), 0.5);
    EXPECT_EQ(cam.center, ZEL::Vec3());

    int up = Qt::Key_Up;
    node.dispatchKeyRelease(up, 0);
    // Key Up zooms out by a tenth from the floor: 0.5 × 1.1 = 0.55.
    EXPECT_NEAR(cam.distance(), 0.55, 1e-6);
}

TEST(NormalManipulator, StandardViewsLookFromTheirSideAtTheDefaultDistance)
{
    struct Case {
        int key;
        ZEL::Vec3 seenFrom;
    };
    const Case cases[] = {
        {Qt::Key_F, {1, 0, 0}}, {Qt::Key_B, {-1, 0, 0}}, {Qt::Key_A, {0, -1, 0}},
        {Qt::Key_D, {0, 1, 0}}, {Qt::Key_W, {0, 0, 1}},  {Qt::Key_S, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EmptyNode node;
        Camera& cam = *node.camera;
        // Pan and zoom are moved away first, so the test shows that a view key resets both.
        cam.pan = ZEL::Vec3(1, 2, 3);
        float step = 1.0f;
        node.dispatchWheel(&step);
        int key = c.key;
        node.dispatchKeyRelease(key, 0);

        EXPECT_EQ(cam.pan, ZEL::Vec3());
        EXPECT_NEAR(cam.distance(), 3.0, 1e-9);
        // The rotation turns the direction the view is seen from onto the
        // eye direction; the eye stays where it was put at start-up.
        const ZEL::Vec3 d = cam.rotationMatrix.rotateVector(c.seenFrom);
        const ZEL::Vec3 eyeDir = (cam.eye - cam.center).normalized();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(cam.rotationMatrix[i]));
            EXPECT_NEAR(d[i], eyeDir[i], 1e-5);
        }
    }
    // Right after start-up the front view is no rotation at all.
    EmptyNode fresh;
    int f = Qt::Key_F;
    fresh.dispatchKeyRelease(f, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(fresh.camera->rotationMatrix[i], ZEL::Matrix()[i], 1e-9);
    // With a modifier the key does nothing.
    const ZEL::Matrix before = fresh.camera->rotationMatrix;
    int w = Qt::Key_W;
    // Shift + W must leave the rotation exactly as it was.
    fresh.dispatchKeyRelease(w, Qt::ShiftModifier);
    EXPECT_EQ(fresh.camera->rotationMatrix, before);
}

TEST(TrackBallManipulator, RightDragTurnsUnlessStillOrPressedWithAModifier)
{
    struct Case {
        int dx;
        int modifiers;
        bool turns;
    };
    for (const Case& c : {Case {0, 0, false}, Case {40, Qt::ShiftModifier, false},
                          Case {40, Qt::ControlModifier, false}, Case {40, 0, true}}) {
        // The sum only labels the case in failure messages.
        SCOPED_TRACE(c.dx + c.modifiers);
        EmptyNode node;
        Camera& cam = *node.camera;
        // Sets the camera's viewport so that screen point (200, 200) is the centre of a 400 by 400
        // view.
        cam.computeMatrices(400, 400);
        const ZEL::Matrix before = cam.rotationMatrix;
        node.dispatchMousePress(200, 200, Qt::RightButton, c.modifiers);
        node.dispatchMouseMove(200 + c.dx, 200);
        node.dispatchMouseRelease(200 + c.dx, 200, Qt::RightButton, c.modifiers);
        // Only the plain drag turns; a drag with no motion, or one pressed with Shift or Control,
        // leaves the rotation as it was.
        EXPECT_EQ(cam.rotationMatrix != before, c.turns);
        EXPECT_EQ(cam.pan, ZEL::Vec3());
    }
}

TEST(TrackBallManipulator, MiddleDragPansThePointUnderTheMouse)
{
    EmptyNode node;
    Camera& cam = *node.camera;
    cam.computeMatrices(400, 400);
    TrackBallManipulator& tb = *node.manipulator;
    ZEL::Vec3 a;
    ZEL::Vec3 b;
    // These are the view-plane points under the press and under where the mouse moves to.
    ASSERT_TRUE(tb.unprojectToViewPlane(200, 200, a));
    ASSERT_TRUE(tb.unprojectToViewPlane(260, 200, b));

    node.dispatchMousePress(200, 200, Qt::MiddleButton, 0);
    node.dispatchMouseMove(260, 200);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(cam.pan[i], (b - a)[i], 1e-9);
    // The pan lies in the view plane: across the screen, not along the view.
    EXPECT_NEAR(dot(cam.pan, cam.worldUpVector()), 0.0, 1e-9);
    EXPECT_GT(cam.pan.length(), 0.0);
}

TEST(SceneGraphCamera, WorldUpPointsAtTheViewerAndTheCentreRayHitsTheCentre)
{
    Camera cam;
    // The eye sits on the +x axis, so its up vector should point along +x, toward the viewer.
    cam.eye = ZEL::Vec3(3, 0, 0);
    cam.computeMatrices(400, 400);
    const ZEL::Vec3 up = cam.worldUpVector();
    EXPECT_NEAR(up[0], 1.0, 1e-9);
    EXPECT_NEAR(up[1], 0.0, 1e-9);
    EXPECT_NEAR(up[2], 0.0, 1e-9);

    ZEL::Vec3 o;
    ZEL::Vec3 d;
    // The centre pixel's ray starts on the x axis and points back along -x toward the origin.
    cam.unprojectRay(200, 200, o, d);
    EXPECT_NEAR(o[1], 0.0, 1e-9);
    EXPECT_NEAR(o[2], 0.0, 1e-9);
    EXPECT_LT(d[0], 0.0);
    EXPECT_NEAR(d.normalized()[0], -1.0, 1e-9);

    // Matrices that cannot be inverted give no ray.
    Camera broken;
    broken.modelviewMatrix = ZEL::Matrix();
    for (int i = 0; i < 16; ++i)
        broken.modelviewMatrix[i] = 0.0;
    broken.unprojectRay(1, 1, o, d);
    EXPECT_EQ(o, ZEL::Vec3());
    EXPECT_EQ(d, ZEL::Vec3());
}
