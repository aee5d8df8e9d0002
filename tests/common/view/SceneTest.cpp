/*
 * Tests Scene without a window: input forwarding to its manipulator, camera turns from drags and
 * wheel, and, with an offscreen GL target, its GL state, lights, resize and painted frames. record
 * swaps the scene's trackball for a RecordingTrackBall that writes each event into a shared Log
 * tagged "ball", while FirstHandler tags its lines "first", so one Log shows the order across
 * handlers. TestScene captures the state draw runs under and can draw test content. GL tests
 * create an OffscreenGL first and bail out through REQUIRE_GL when it is not valid.
 */
#include <GL/glew.h>

#include "support/OffscreenGL.h"
#include "EventLog.h"
#include "ViewTestUtil.h"

#include "common/view/Camera.h"
#include "common/view/EventHandler.h"
#include "common/view/Scene.h"
#include "common/view/TrackBallManipulator.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using ZEL::Vec3;

namespace {

using view_test::Log;
using view_test::entry;

// A trackball that writes down what reaches it and claims every event.
class RecordingTrackBall : public ZEL::TrackBallManipulator {
public:
    RecordingTrackBall(ZEL::Camera* camera, Log* log) : TrackBallManipulator(camera), log(log) {}

    int resize(int w, int h) override { return note(entry("resize", w, h)); }
    int mouseMove(int x, int y) override { return note(entry("move", x, y)); }
    int mousePress(int x, int y, int b, int m) override { return note(entry("press", x, y, b, m)); }
    int mouseRelease(int x, int y, int b, int m) override
    {
        return note(entry("release", x, y, b, m));
    }
    int mouseDoubleClick(int x, int y, int b, int m) override
    {
        return note(entry("double", x, y, b, m));
    }
    int keyRelease(int* key, int m) override
    {
        // Keeps the pointer itself, so a test can check that the scene passed on the caller's
        // variable and not a copy.
        lastKey = key;
        return note(entry("keyRelease", *key, m));
    }
    int keyPress(int* key, int m) override
    {
        lastKey = key;
        return note(entry("keyPress", *key, m));
    }
    int wheel(float* delta) override
    {
        lastDelta = delta;
        // The delta is logged truncated to an int: -120 in the forwarding test.
        return note(entry("wheel", static_cast<int>(*delta)));
    }

    // The "ball " prefix tells trackball lines apart from other handlers' lines in a shared Log.
    int note(const std::string& s)
    {
        log->push_back("ball " + s);
        return 1;
    }

    Log* log;
    int* lastKey = nullptr;
    float* lastDelta = nullptr;
};

class TestScene : public ZEL::Scene {
public:
    // Reads the lighting switch and the modelview matrix at the moment draw runs, so the paint
    // tests can check what paintGL set up before calling it.
    void draw() override
    {
        ++draws;
        lightingInDraw = glIsEnabled(GL_LIGHTING) == GL_TRUE;
        glGetDoublev(GL_MODELVIEW_MATRIX, modelViewInDraw.data());
        // content is empty unless a test sets it, and then draw adds nothing to the frame.
        if (content)
            content();
    }

    int draws = 0;
    bool lightingInDraw = false;
    ZEL::Matrix modelViewInDraw;
    std::function<void()> content;
};

// Replaces the scene's trackball by one that records.
std::shared_ptr<RecordingTrackBall> record(ZEL::Scene& scene, Log* log)
{
    // The scene holds the ball through its shared manipulator pointer; the returned copy lets the
    // test reach the ball's fields afterwards.
    auto ball = std::make_shared<RecordingTrackBall>(scene.getCamera(), log);
    scene.manipulator = ball;
    return ball;
}

void sendEverything(ZEL::Scene& scene, int* key, float* delta)
{
    // One call of each of the seven inputs, each with its own coordinates, buttons or modifiers,
    // so every log line is distinct.
    scene.mouseMove(11, 12);
    scene.mousePress(21, 22, 2, 0);
    scene.mouseRelease(31, 32, 4, 0x04000000);
    scene.mouseDoubleClick(41, 42, 1, 0x02000000);
    scene.keyRelease(key, 0x08000000);
    scene.keyPress(key, 0);
    scene.wheel(delta);
}

}  // namespace

TEST(Scene, OwnsACameraAndATrackballOnIt)
{
    TestScene scene;
    ASSERT_NE(scene.getCamera(), nullptr);
    // getCamera returns the camera the scene owns, and the default trackball works on that same
    // camera.
    EXPECT_EQ(scene.getCamera(), scene.camera.get());
    ASSERT_NE(scene.manipulator, nullptr);
    EXPECT_EQ(scene.manipulator->camera, scene.getCamera());
    EXPECT_STREQ(scene.manipulator->name(), "TrackManipulator");
    EXPECT_TRUE(scene.manipulator->enabled);
    EXPECT_TRUE(scene.lighting);
    EXPECT_EQ(scene.interval, 300);
    EXPECT_EQ(scene.timerInterval(), 300);
    // Width and height stay 0 until the first resizeGL.
    EXPECT_EQ(scene.width, 0);
    EXPECT_EQ(scene.height, 0);
    EXPECT_EQ(scene.alternateBackground, 0);
}

TEST(Scene, ForwardsEveryInputToTheEnabledManipulator)
{
    TestScene scene;
    Log log;
    auto ball = record(scene, &log);
    int key = 0x01000007;  // Delete
    float delta = -120.0f;

    sendEverything(scene, &key, &delta);
    const Log expected = {
        "ball " + entry("move", 11, 12),
        "ball " + entry("press", 21, 22, 2, 0),
        "ball " + entry("release", 31, 32, 4, 0x04000000),
        "ball " + entry("double", 41, 42, 1, 0x02000000),
        "ball " + entry("keyRelease", 0x01000007, 0x08000000),
        "ball " + entry("keyPress", 0x01000007, 0),
        "ball " + entry("wheel", -120),
    };
    EXPECT_EQ(log, expected);
    // The key code and the delta are handed on by address.
    EXPECT_EQ(ball->lastKey, &key);
    EXPECT_EQ(ball->lastDelta, &delta);

    // A disabled manipulator hears nothing.
    log.clear();
    // With enabled turned off on the ball itself, the scene forwards none of the seven inputs.
    ball->enabled = false;
    sendEverything(scene, &key, &delta);
    EXPECT_TRUE(log.empty());
}

TEST(Scene, RightDragThroughTheSceneTurnsItsCamera)
{
    TestScene scene;
    ZEL::Camera& camera = *scene.getCamera();
    camera.computeFrame(1000, 700);

    // A right-button drag of 6 pixels to the right from (500, 350) must leave a rotation about the
    // z axis by exactly the angle in the expectation, within 1e-12.
    scene.mousePress(500, 350, 2, 0);
    scene.mouseMove(506, 350);
    scene.mouseRelease(506, 350, 2, 0);
    EXPECT_TRUE(matrixNear(camera.rotation, axisAngle(Vec3(0, 0, 1), 2 * 0.003 * 3.14159), 1e-12));

    // With the left button held the trackball ignores drags.
    const ZEL::Matrix before = camera.rotation;
    // The left press is still held when the right one comes, so the 30-pixel move leaves the
    // rotation as it was.
    scene.mousePress(10, 10, 1, 0);
    scene.mousePress(500, 350, 2, 0);
    scene.mouseMove(530, 350);
    EXPECT_EQ(camera.rotation, before);

    // The wheel zooms out by 5 %.
    float delta = 120.0f;
    const double d = camera.distance();
    scene.wheel(&delta);
    // One notch of 120 scales the distance by 1.05.
    EXPECT_NEAR(camera.distance(), d * 1.05, 1e-9);
}

// A scene that offers events to an editing handler first, as the document
// scene does; the camera follows only what the handler leaves.
namespace {

// Claims presses left of x 100 by returning 1 and lets the others through by returning 0.
class FirstHandler : public ZEL::EventHandler {
public:
    explicit FirstHandler(Log* log) : log(log) {}
    const char* name() override { return "first"; }
    int mousePress(int x, int y, int b, int m) override
    {
        log->push_back("first " + entry("press", x, y, b, m));
        return x < 100 ? 1 : 0;
    }
    Log* log;
};

class RoutingScene : public TestScene {
public:
    // The extra handler is asked first; a nonzero answer stops the event, otherwise the base scene
    // hands it to its manipulator.
    void mousePress(int x, int y, int b, int m) override
    {
        if (first && first->mousePress(x, y, b, m))
            return;
        Scene::mousePress(x, y, b, m);
    }
    FirstHandler* first = nullptr;
};

}  // namespace

TEST(Scene, SubclassHandlersComeFirstAndMayConsume)
{
    RoutingScene scene;
    Log log;
    FirstHandler first(&log);
    scene.first = &first;
    record(scene, &log);

    // The calls go through a base reference, so they reach the override by virtual dispatch.
    ZEL::Scene& base = scene;
    base.mousePress(50, 60, 1, 0);    // consumed by the first handler
    base.mousePress(150, 60, 2, 0);   // passed on to the trackball
    const Log expected = {
        "first " + entry("press", 50, 60, 1, 0),
        "first " + entry("press", 150, 60, 2, 0),
        "ball " + entry("press", 150, 60, 2, 0),
    };
    // The press at x 50 never reaches the ball; the one at x 150 is logged by both, the first
    // handler before the ball.
    EXPECT_EQ(log, expected);
}

TEST(SceneGl, ResizeUpdatesTheCameraEvenWithTheManipulatorOff)
{
    OffscreenGL gl;
    REQUIRE_GL(gl);
    // Runs once with the ball on and once with it off: width, height, the camera size and the GL
    // viewport follow the resize both times, but only the enabled ball logs it.
    for (bool enabled : {true, false}) {
        TestScene scene;
        Log log;
        record(scene, &log)->enabled = enabled;
        scene.resizeGL(320, 200);
        EXPECT_EQ(scene.width, 320);
        EXPECT_EQ(scene.height, 200);
        EXPECT_EQ(scene.getCamera()->width, 320);
        EXPECT_EQ(scene.getCamera()->height, 200);
        GLint vp[4];
        // Entries 2 and 3 of GL_VIEWPORT are the viewport's width and height.
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], 320);
        EXPECT_EQ(vp[3], 200);
        EXPECT_EQ(log, enabled ? Log{"ball " + entry("resize", 320, 200)} : Log{});
    }
}

TEST(SceneGl, InitializeSetsTheGlStateAndLights)
{
    OffscreenGL gl;
    REQUIRE_GL(gl);
    TestScene scene;
    scene.initializeGL();

    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_NEAR(clear[0], 0.9f, 1e-6);
    EXPECT_NEAR(clear[3], 1.0f, 1e-6);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    // Blending uses source alpha over one minus source alpha, and the light model lights both
    // faces.
    GLint src = 0, dst = 0, twoSided = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(twoSided, 1);
    GLfloat v[4];
    // Spot checks of a few light components that initializeGL sets.
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
    EXPECT_NEAR(v[2], 0.6709677f, 1e-6);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    EXPECT_NEAR(v[0], 0.7333333f, 1e-6);
    EXPECT_NEAR(v[3], 0.3f, 1e-6);
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, v);
    EXPECT_EQ(v[0], 55.0f);

    // setLighting(false) clears the flag and switches off both lighting and colour material,
    // leaving no GL error.
    scene.setLighting(false);
    EXPECT_FALSE(scene.lighting);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SceneGl, PaintDrawsBackgroundThenContentUnderTheCamera)
{
    OffscreenGL gl;
    REQUIRE_GL(gl);
    const QColor pale(241, 255, 243);

    // The 1x1 target is the edge case where both corners and the centre are the same pixel, since
    // 1 / 2 and 1 - 1 are both 0.
    for (const QSize size : {QSize(64, 48), QSize(1, 1)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        // Every frame of this iteration is drawn into the target bound here and read back with
        // grabTarget.
        gl.bindTarget(size);
        TestScene scene;
        scene.initializeGL();
        scene.resizeGL(size.width(), size.height());
        scene.setLighting(false);  // the next paint switches it on again
        GLint depthBefore = 0;
        // An equal stack depth after the paint shows that the paint popped every matrix it pushed.
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

        scene.paintGL();
        EXPECT_EQ(scene.draws, 1);
        EXPECT_TRUE(scene.lightingInDraw);
        // The modelview matrix draw saw matches the camera's view matrix, so paintGL loaded the
        // camera before calling draw.
        EXPECT_TRUE(matrixNear(scene.modelViewInDraw, scene.getCamera()->viewMatrix(), 1e-5));
        GLint depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);

        const QImage image = gl.grabTarget();
        // draw adds nothing here, so each checked pixel is the background colour.
        for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1),
                               QPoint(size.width() / 2, size.height() / 2)})
            EXPECT_EQ(image.pixelColor(p).name(), pale.name()) << p.x() << "," << p.y();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST(SceneGl, AlternateBackgroundShowsForOneFrame)
{
    OffscreenGL gl;
    REQUIRE_GL(gl);
    gl.bindTarget(QSize(40, 100));
    TestScene scene;
    scene.initializeGL();
    scene.resizeGL(40, 100);
    // 1 asks for the gradient background on the next paint only; that paint resets the flag to 0.
    scene.alternateBackground = 1;
    scene.paintGL();
    EXPECT_EQ(scene.alternateBackground, 0);

    // The quad spans (-width, -height) to (width, height) in clip
    // coordinates, so the view shows the middle of the gradient: the mean of
    // the bottom (0, 200, 200) and top (51, 51, 51) colours, a shade more of
    // the bottom colour at the bottom edge.
    QImage image = gl.grabTarget();
    const QColor bottom = image.pixelColor(20, 99);
    const QColor top = image.pixelColor(20, 0);
    for (const QColor& c : {bottom, top}) {
        EXPECT_NEAR(c.red(), 25.5, 2);
        EXPECT_NEAR(c.green(), 125.5, 2);
        EXPECT_NEAR(c.blue(), 125.5, 2);
    }
    // The bottom edge leans toward the bottom colour: more green (200 against 51) and less red (0
    // against 51).
    EXPECT_GE(bottom.green(), top.green());
    EXPECT_LE(bottom.red(), top.red());

    // The second paint, with the flag already cleared, shows the plain background again.
    scene.paintGL();
    image = gl.grabTarget();
    EXPECT_EQ(image.pixelColor(20, 99).name(), QColor(241, 255, 243).name());
    EXPECT_EQ(image.pixelColor(20, 0).name(), QColor(241, 255, 243).name());
}

TEST(SceneGl, ContentIsDrawnWithTheCameraOfTheFrame)
{
    OffscreenGL gl;
    REQUIRE_GL(gl);
    gl.bindTarget(QSize(100, 80));
    TestScene scene;
    scene.initializeGL();
    scene.resizeGL(100, 80);
    // An unlit red square around the camera's center.
    scene.content = [] {
        glDisable(GL_LIGHTING);
        glColor3ub(255, 0, 0);
        glBegin(GL_QUADS);
        glVertex3d(-20, -20, 0);
        glVertex3d(20, -20, 0);
        glVertex3d(20, 20, 0);
        glVertex3d(-20, 20, 0);
        glEnd();
    };
    scene.paintGL();
    const QImage image = gl.grabTarget();
    // The 40-unit square covers the centre pixel (50, 40) but not the corner pixel (2, 2), which
    // keeps the background.
    EXPECT_EQ(image.pixelColor(50, 40).name(), QColor(255, 0, 0).name());
    EXPECT_EQ(image.pixelColor(2, 2).name(), QColor(241, 255, 243).name());
    // The captured copies describe this frame.
    EXPECT_EQ(scene.getCamera()->viewport, ZEL::Vec4i(0, 0, 100, 80));
}
