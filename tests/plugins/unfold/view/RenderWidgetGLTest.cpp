/*
 * Checks that RenderWidget draws its Scene through OpenGL and passes wheel events to the scene's
 * manipulator. A scene that draws one triangle counts its draws, so the test can wait for the
 * first paint. It then samples pixels from the grabbed framebuffer and sends the same wheel event
 * twice, with the manipulator enabled and then disabled. It skips when there is no DISPLAY and,
 * through the GLRequired helpers, when no GL context is made.
 */
#include "plugins/unfold/view/Camera.h"
#include "plugins/unfold/view/RenderWidget.h"
#include "plugins/unfold/view/Scene.h"
#include "plugins/unfold/view/TrackBallManipulator.h"
#include "support/GLRequired.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include <GL/gl.h>

using namespace ZEL;

namespace {

// Draws one orange triangle in front of the camera.
class TriangleScene : public Scene {
public:
    void draw() override
    {
        // The count is the only sign the test gets that the exposed window has been painted.
        ++draws;
        // With lighting off, the fixed-function pipeline uses the current colour as is, which the
        // pixel checks below rely on.
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 0.5f, 0.2f);
        glBegin(GL_TRIANGLES);
        glVertex3f(-60, 0, -40);
        glVertex3f(60, 0, -40);
        glVertex3f(0, 0, 60);
        glEnd();
    }
    int draws = 0;
};

}  // namespace

TEST(UnfoldRenderWidget, PaintsTheSceneAndForwardsTheWheel)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no display for OpenGL (run under Xvfb)";
    auto scene = std::make_shared<TriangleScene>();
    RenderWidget widget(scene);
    EXPECT_EQ(widget.overlayText(), "Hello World!");
    widget.slot_changeText(QString());
    widget.resize(200, 160);
    widget.show();
    // Painted once the window is exposed; give up after a bounded wait.
    if (!waitFor([&] { return scene->draws > 0; }) || !widget.isValid())
        SKIP_OR_FAIL_WITHOUT_GL("the GL widget got no OpenGL context");
    // Renders again just before the framebuffer is read.
    widget.updateGL();
    const QImage frame = widget.grabFrameBuffer();
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(scene->draws, 0);
    // The triangle covers the middle; the corners show the grey background.
    const QColor middle = frame.pixelColor(100, 80);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.blue(), 120);
    const QColor corner = frame.pixelColor(2, 2);
    EXPECT_EQ(corner.red(), corner.blue());
    EXPECT_GT(corner.red(), 150);

    const double distance = scene->camera->distance();
    // A y angle delta of 120 is one wheel notch; outward it multiplies the camera distance by
    // 1.05.
    QWheelEvent step(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &step);
    EXPECT_NEAR(scene->camera->distance(), distance * 1.05, 1e-9);
    // With the manipulator disabled, the widget still receives the event but the distance stays as
    // it was.
    scene->manipulator->enabled = false;
    QApplication::sendEvent(&widget, &step);
    EXPECT_NEAR(scene->camera->distance(), distance * 1.05, 1e-9);
}
