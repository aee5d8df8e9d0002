// The buttons and the cube in a real GL view: a render widget on a scene
// that routes input as the program's model scene does. Screenshots of the
// view are written into the working folder (widgets3d_*.png) for review.

#include "common/view/RenderWidget.h"

#include "support/GLRequired.h"
#include "support/OffscreenGL.h"
#include "WidgetsTestUtil.h"

#include "common/widgets3d/CubeWidget.h"
#include "common/widgets3d/CustomizedToolTip.h"
#include "common/widgets3d/GLWidget.h"
#include "common/widgets3d/GlutSupport.h"
#include "common/widgets3d/SceneCubeWidget.h"
#include "common/widgets3d/SceneGLWidgets.h"
#include "common/widgets3d/TextTextureWidget.h"

#include <GL/freeglut.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGLFramebufferObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <vector>

using namespace widgets3d_test;
using ZEL::CubeWidget;
using ZEL::SceneCubeWidget;
using ZEL::SceneGLWidgets;
using ZEL::Vec3;

namespace {

constexpr int kW = 1000;
constexpr int kH = 700;

// On-screen colours: the pictures' red and blue trade places.
const int kButtonBlue[3] = {14, 122, 231};
const int kButtonHover[3] = {87, 200, 174};
const int kRingBlue[3] = {40, 130, 240};
const int kLabelBlue[3] = {70, 150, 230};
const int kBackground[3] = {241, 255, 243};
const int kCubeFace[3] = {232, 235, 235};
const int kCubeLit[3] = {179, 230, 242};

// Overlays as the model scene has them: buttons first, then the cube (left
// button only for presses and releases), then the camera.
class OverlayScene : public ZEL::Scene {
public:
    explicit OverlayScene(const QString& cubeFile)
        : buttons(std::make_shared<SceneGLWidgets>(this)),
          cube(std::make_shared<SceneCubeWidget>(this, cubeFile))
    {
    }

    void draw() override {}

    void paintGL() override
    {
        ++paints;
        Scene::paintGL();
        buttons->draw();
        cube->draw();
    }

    void mouseMove(int x, int y) override
    {
        if (buttons->mouseMove(x, y) || cube->mouseMove(x, y))
            return;
        ++passed;
        Scene::mouseMove(x, y);
    }

    void mousePress(int x, int y, int button, int modifiers) override
    {
        if (buttons->mousePress(x, y) || (button == 1 && cube->mousePress(x, y)))
            return;
        ++passed;
        Scene::mousePress(x, y, button, modifiers);
    }

    void mouseRelease(int x, int y, int button, int modifiers) override
    {
        if (buttons->mouseRelease(x, y) || (button == 1 && cube->mouseRelease(x, y)))
            return;
        ++passed;
        Scene::mouseRelease(x, y, button, modifiers);
    }

    std::shared_ptr<SceneGLWidgets> buttons;
    std::shared_ptr<SceneCubeWidget> cube;
    int paints = 0;
    int passed = 0;  // events that reached the camera
};


class WidgetsGlTest : public ::testing::Test {
protected:
    void SetUp() override { open(cubeFile()); }

    void open(const QString& file)
    {
        if (!OffscreenGL::available())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context available");
        window.reset();
        scene = std::make_unique<OverlayScene>(file);
        window = std::make_unique<QWidget>();
        widget = new ZEL::RenderWidget(scene.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        window->resize(kW, kH);
        window->show();
        if (!waitFor([this] { return scene->paints > 0 && scene->width == kW; }) ||
            !widget->isValid())
            SKIP_OR_FAIL_WITHOUT_GL("the GL widget got no OpenGL context");
        scene->buttons->setRendewidget(widget);
    }

    void TearDown() override
    {
        window.reset();  // the view goes before its scene
        scene.reset();
    }

    CubeWidget& cube() { return *scene->cube->cube; }
    ZEL::GLWidget& button(int i) { return *scene->buttons->buttons[i]; }

    // A mouse event at window point (x, y) with y from the bottom.
    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        const QPointF at(x, kH - y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : b;
        QMouseEvent e(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : b, held,
                      Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }

    void click(int x, int y)
    {
        mouse(QEvent::MouseButtonPress, x, y);
        mouse(QEvent::MouseButtonRelease, x, y);
    }

    void clickButton(int i)
    {
        const ZEL::GLWidget& b = button(i);
        click(b.x + b.width / 2, kH - b.y - b.height / 2);
    }

    // The view's next frame, drawn into a multisampled framebuffer of the
    // view's size (an offscreen window's own GL surface may be smaller), with
    // the visible tooltips painted over it as the window shows them.
    QImage frame()
    {
        widget->makeCurrent();
        QGLFramebufferObjectFormat format;
        format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
        format.setSamples(4);
        QGLFramebufferObject fbo(kW, kH, format);
        fbo.bind();
        scene->paintGL();
        fbo.release();
        QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        for (const auto& b : scene->buttons->buttons)
            if (b->toolTip && b->toolTip->isVisible())
                painter.drawPixmap(b->toolTip->pos(), b->toolTip->grab());
        return image;
    }

    // Turns to a region's standard view and repaints.
    void showRegion(int r)
    {
        cube().region = r;
        cube().setOrientation();
        cube().region = -1;
        widget->updateGL();
    }

    // Window point of a cube point as last drawn.
    bool windowOf(const Vec3& p, int& x, int& y)
    {
        const CubeWidget& c = cube();
        const int vp[4] = {c.pickViewport.raw(0), c.pickViewport.raw(1), c.pickViewport.raw(2),
                           c.pickViewport.raw(3)};
        double wx, wy, wz;
        if (gluProject(p.raw(0), p.raw(1), p.raw(2), c.pickModelView.data(),
                       c.pickProjection.data(), vp, &wx, &wy, &wz) != GL_TRUE)
            return false;
        x = static_cast<int>(std::lround(wx));
        y = static_cast<int>(std::lround(wy));
        return true;
    }

    // The middle of a region: a corner triangle's centroid, or the centre of
    // a square face or bevel strip (its four corners).
    Vec3 regionCentre(int r)
    {
        const ZEL::OMesh& m = *cube().mesh;
        std::vector<int> triangles;
        for (int t = 0; t < 44; ++t)
            if (CubeWidget::regionOfTriangle(t) == r)
                triangles.push_back(t);
        Vec3 sum;
        int n = 0;
        std::vector<int> seen;
        for (int t : triangles)
            for (int k = 0; k < 3; ++k) {
                const int v = m.faceVertexIndices(t).raw(k);
                if (std::find(seen.begin(), seen.end(), v) != seen.end())
                    continue;
                seen.push_back(v);
                sum += m.vertexPoint(v);
                ++n;
            }
        return sum / n;
    }

    std::unique_ptr<OverlayScene> scene;
    std::unique_ptr<QWidget> window;
    ZEL::RenderWidget* widget = nullptr;  // owned by window
};

QImage crop(const QImage& image, int cx, int cy, int half)
{
    return image.copy(cx - half, cy - half, 2 * half, 2 * half);
}

}  // namespace

TEST_F(WidgetsGlTest, ClickOnEachOfTheTwentySixRegionsTurnsTheCameraToItsView)
{
    const RegionView* views = regionViews();
    QImage sheet(26 * 0 + 7 * 130, 4 * 150, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter sheetPainter(&sheet);

    for (int r = 0; r < 26; ++r) {
        SCOPED_TRACE(views[r].name);
        // From another view that shows the region, click on its middle.
        bool clicked = false;
        for (int k = 1; k < 26 && !clicked; ++k) {
            showRegion((r + k) % 26);
            int x, y;
            ASSERT_TRUE(windowOf(regionCentre(r), x, y));
            mouse(QEvent::MouseMove, x, y);
            if (cube().hovered < 0 || CubeWidget::regionOfTriangle(cube().hovered) != r)
                continue;
            const int passed = scene->passed;
            click(x, y);
            EXPECT_EQ(scene->passed, passed) << "the cube's click reached the camera";
            clicked = true;
        }
        ASSERT_TRUE(clicked) << "region " << r << " was never under the cursor";

        const ZEL::Camera& camera = *scene->getCamera();
        EXPECT_TRUE(vecNear(camera.viewDirection(), views[r].eye, 2e-3));
        EXPECT_TRUE(vecNear(screenUp(camera), views[r].up, 2e-3));
        EXPECT_EQ(cube().hovered, -1);

        // The cube as it looks in the region's view, for the sheet.
        const QImage shot = frame();
        sheetPainter.drawImage((r % 7) * 130, (r / 7) * 150, crop(shot, 60, kH - 100, 60));
        sheetPainter.drawText((r % 7) * 130, (r / 7) * 150 + 122, 128, 26,
                              Qt::AlignCenter | Qt::TextWordWrap, QString::number(r) +
                                                                       QStringLiteral(" ") +
                                                                       views[r].name);
    }
    sheetPainter.end();
    EXPECT_TRUE(sheet.save(QStringLiteral("widgets3d_regions.png")));
}

TEST_F(WidgetsGlTest, ScreenshotShowsTheButtonsAndTheCubeInTheirPlaces)
{
    const QImage shot = frame();
    ASSERT_EQ(shot.size(), QSize(kW, kH));
    EXPECT_TRUE(shot.save(QStringLiteral("widgets3d_home.png")));

    // Every button shows its normal picture, blue on screen, in its place.
    for (int i = 1; i < 12; ++i) {
        const ZEL::GLWidget& b = button(i);
        SCOPED_TRACE(b.normalImage.toStdString());
        EXPECT_GT(countColour(shot, b.x, b.y, b.width, b.height, kButtonBlue[0], kButtonBlue[1],
                              kButtonBlue[2], 12),
                  b.width / 2);
        EXPECT_EQ(countColour(shot, b.x, b.y, b.width, b.height, 231, 122, 14, 40), 0);
    }
    // The ring around the pad.
    EXPECT_GT(countColour(shot, 10, 10, 64, 12, kRingBlue[0], kRingBlue[1], kRingBlue[2], 60), 5);
    // Nothing between the column's buttons.
    EXPECT_EQ(countColour(shot, 26, 117, 32, 8, kBackground[0], kBackground[1], kBackground[2], 0),
              32 * 8);

    // The cube: centred 60 pixels from the left and 100 from the bottom,
    // 60 pixels wide; the front and top labels show.
    const int row = kH - 100;
    int covered = 0;
    for (int x = 0; x < 200; ++x)
        if (!colourNear(shot.pixelColor(x, row), kBackground[0], kBackground[1], kBackground[2],
                        2))
            ++covered;
    EXPECT_NEAR(covered, 60, 3);
    EXPECT_GT(countColour(shot, 30, kH - 130, 60, 60, kCubeFace[0], kCubeFace[1], kCubeFace[2], 3),
              400);
    EXPECT_GT(countColour(shot, 30, kH - 100, 60, 30, kLabelBlue[0], kLabelBlue[1],
                          kLabelBlue[2], 25),
              40);
    EXPECT_GT(countColour(shot, 30, kH - 130, 60, 30, kLabelBlue[0], kLabelBlue[1],
                          kLabelBlue[2], 25),
              40);
    // Nothing else drawn beside them.
    EXPECT_EQ(countColour(shot, 100, 400, 800, 250, kBackground[0], kBackground[1],
                          kBackground[2], 0),
              800 * 250);
}

TEST_F(WidgetsGlTest, HoverLightsTheButtonWithItsTooltipAndTheCubeUnderTheCursor)
{
    const ZEL::GLWidget& plus = button(9);
    mouse(QEvent::MouseMove, plus.x + 16, kH - plus.y - 16);
    EXPECT_TRUE(plus.hovered);
    // Over the cube as well (the cube sees moves the buttons pass on).
    mouse(QEvent::MouseMove, 60, 100);
    EXPECT_FALSE(plus.hovered);
    ASSERT_NE(cube().hovered, -1);
    QImage cubeShot = frame();
    mouse(QEvent::MouseMove, plus.x + 16, kH - plus.y - 16);
    const QImage shot = frame();
    EXPECT_TRUE(shot.save(QStringLiteral("widgets3d_hover.png")));

    EXPECT_GT(countColour(shot, plus.x, plus.y, 32, 32, kButtonHover[0], kButtonHover[1],
                          kButtonHover[2], 12),
              16);
    EXPECT_EQ(countColour(shot, plus.x, plus.y, 32, 32, kButtonBlue[0], kButtonBlue[1],
                          kButtonBlue[2], 40),
              0);
    // The tooltip sits right of the button, centred on it, as wide as its
    // text needs: its pale box runs on past the smallest width of 72.
    ASSERT_TRUE(plus.toolTip->isVisible());
    const QRect tip = plus.toolTip->geometry();
    EXPECT_EQ(tip.topLeft(), QPoint(58, 129));
    EXPECT_EQ(tip.height(), 30);
    EXPECT_GT(tip.width(), 72);
    EXPECT_GT(countColour(shot, 70, 132, 55, 24, 227, 240, 252, 3), 400);
    EXPECT_GT(countColour(shot, tip.right() - 20, 132, 14, 24, 227, 240, 252, 3), 100);

    // The highlight stays on the cube's front-top bevel while the cursor is
    // away from the cube area.
    EXPECT_GT(countColour(cubeShot, 30, kH - 130, 60, 60, kCubeLit[0], kCubeLit[1], kCubeLit[2],
                          3),
              100);
    EXPECT_GT(countColour(shot, 30, kH - 130, 60, 60, kCubeLit[0], kCubeLit[1], kCubeLit[2], 3),
              100);
}

TEST_F(WidgetsGlTest, ButtonsTurnZoomAndFocusTheView)
{
    ZEL::Camera& camera = *scene->getCamera();
    const int passed = scene->passed;

    clickButton(1);  // up: the eye drops from 45 to 30 degrees
    EXPECT_NEAR(std::asin(camera.viewDirection().raw(2)), M_PI / 6, 1e-4);
    clickButton(2);  // down
    EXPECT_NEAR(std::asin(camera.viewDirection().raw(2)), M_PI / 4, 1e-4);
    clickButton(3);  // left
    EXPECT_TRUE(matrixNear(camera.rotation, axisAngle(Vec3(0, 0, 1), -M_PI / 4), 1e-9));
    clickButton(4);  // right
    clickButton(4);
    EXPECT_TRUE(matrixNear(camera.rotation, axisAngle(Vec3(0, 0, 1), M_PI / 4), 1e-9));
    const double d = camera.distance();
    clickButton(9);  // plus
    EXPECT_NEAR(camera.distance(), d / 1.1, 1e-9);
    clickButton(10);  // minus
    clickButton(10);
    EXPECT_NEAR(camera.distance(), d * 1.1, 1e-9);
    clickButton(5);  // home
    EXPECT_TRUE(camera.rotation.isIdentity());
    EXPECT_EQ(camera.eye, camera.homeEye);
    EXPECT_EQ(scene->passed, passed) << "a button's click reached the camera";

    // Focus: one preparing tick, twenty steps, one stopping tick; the view
    // repaints along.
    std::vector<double> steps;
    ZEL::SceneWidgetHooks hooks;
    hooks.prepareFocus = [] { return true; };
    hooks.focusStep = [&](double t) {
        steps.push_back(t);
        // As the model scene does: the camera moves towards the framed view.
        camera.eye = camera.homeEye * (0.5 + 0.5 * t);
    };
    scene->buttons->setHooks(hooks);
    const int paints = scene->paints;
    clickButton(11);
    EXPECT_TRUE(scene->buttons->focusTimer->isActive());
    ASSERT_TRUE(waitFor([&] { return !scene->buttons->focusTimer->isActive(); }));
    ASSERT_EQ(steps.size(), 20u);
    EXPECT_NEAR(steps.front(), 0.95, 1e-6);
    EXPECT_EQ(steps.back(), 0.0);
    EXPECT_EQ(scene->buttons->focusCounter, 600);
    EXPECT_GE(scene->paints - paints, 10);
    EXPECT_TRUE(vecNear(camera.eye, camera.homeEye * 0.5, 1e-12));
}

TEST_F(WidgetsGlTest, AlignButtonShowsItsHoverPictureWhileOn)
{
    bool mode = false;
    ZEL::SceneWidgetHooks hooks;
    hooks.alignMode = [&] { return mode; };
    hooks.setAlignMode = [&](bool on) { mode = on; };
    scene->buttons->setHooks(hooks);

    clickButton(6);
    EXPECT_TRUE(mode);
    mouse(QEvent::MouseMove, 500, 500);  // away from it
    const ZEL::GLWidget& align = button(6);
    QImage shot = frame();
    EXPECT_GT(countColour(shot, align.x, align.y, 32, 32, kButtonHover[0], kButtonHover[1],
                          kButtonHover[2], 12),
              16);
    clickButton(6);
    mouse(QEvent::MouseMove, 500, 500);
    EXPECT_FALSE(mode);
    shot = frame();
    EXPECT_EQ(countColour(shot, align.x, align.y, 32, 32, kButtonHover[0], kButtonHover[1],
                          kButtonHover[2], 40),
              0);
}

TEST_F(WidgetsGlTest, DragOnTheCubeTurnsTheViewAndRightClicksAreNotTheCubes)
{
    ZEL::Camera& camera = *scene->getCamera();
    const int passed = scene->passed;
    mouse(QEvent::MouseButtonPress, 60, 100);
    EXPECT_TRUE(cube().dragging);
    mouse(QEvent::MouseMove, 70, 100);
    mouse(QEvent::MouseButtonRelease, 70, 100);
    EXPECT_EQ(scene->passed, passed);
    EXPECT_TRUE(matrixNear(camera.rotation,
                           axisAngle(Vec3(0, 0, 1), 0.03 * 3.141592653 * 10.0 / 3.0), 1e-9));

    // The right button goes past the cube to the camera.
    mouse(QEvent::MouseButtonPress, 60, 100, Qt::RightButton);
    EXPECT_FALSE(cube().dragging);
    mouse(QEvent::MouseButtonRelease, 60, 100, Qt::RightButton);
    EXPECT_EQ(scene->passed, passed + 2);
}

TEST_F(WidgetsGlTest, FirstFrameLoadsPicturesAndBuffersAndReadsBackThePickMatrices)
{
    for (int i = 0; i < 12; ++i) {
        EXPECT_NE(button(i).normalTexture, 0u) << i;
        EXPECT_NE(button(i).hoverTexture, 0u) << i;
    }
    for (const auto& label : scene->cube->labels)
        EXPECT_NE(label->texture, 0u) << label->image.toStdString();
    EXPECT_NE(cube().vertexBuffer, 0u);
    EXPECT_NE(cube().normalBuffer, 0u);
    EXPECT_NE(cube().edgeBuffer, 0u);
    EXPECT_FALSE(cube().buffersDirty);
    // The outlines of the six squares and the eight corners.
    EXPECT_EQ(cube().edgeCount, 48);
    EXPECT_EQ(cube().normals.size(), 44u * 9u);

    // What the GL state gave back is the cube's own transform.
    CubeWidget& c = cube();
    const ZEL::Matrix readBack = c.pickModelView;
    c.computePickMatrices();
    EXPECT_TRUE(matrixNear(readBack, c.pickModelView, 1e-6));
    EXPECT_TRUE(matrixNear(c.pickProjection, ZEL::Matrix(), 0.0));
    EXPECT_EQ(c.pickViewport, ZEL::Vec4i(0, 0, kW, kH));
}

TEST_F(WidgetsGlTest, EachLabelReadsUprightOnItsFaceInThatFacesView)
{
    // In a face's standard view its label faces the viewer, filling the
    // middle of the cube as the picture is drawn: ink where the picture has
    // ink, blank where it is blank (not turned, not mirrored, not covered by
    // the label of the far side).
    const struct {
        int region;
        const char* picture;
    } faces[] = {{0, ":/scene/text/hou"}, {1, ":/scene/text/qian"},  {2, ":/scene/text/you"},
                 {3, ":/scene/text/zuo"}, {4, ":/scene/text/xia"},   {5, ":/scene/text/shang"}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.picture);
        showRegion(f.region);
        const QImage shot = frame();
        if (f.region == 2) {
            EXPECT_TRUE(crop(shot, 60, kH - 100, 60).save(QStringLiteral("widgets3d_right.png")));
        }
        const QImage picture(QString::fromLatin1(f.picture));
        ASSERT_FALSE(picture.isNull());
        int agree = 0, total = 0;
        for (int py = 6; py < 124; py += 4)
            for (int px = 6; px < 124; px += 4) {
                const int alpha = picture.pixelColor(px, py).alpha();
                if (alpha > 20 && alpha < 235)
                    continue;  // the glyph's soft edge
                // The square face spans 0.21 of the 0.3 cube: 42 pixels.
                const int sx = 60 - 21 + px * 42 / 128;
                const int sy = kH - 100 - 21 + py * 42 / 128;
                const bool onScreen = colourNear(shot.pixelColor(sx, sy), kLabelBlue[0],
                                                 kLabelBlue[1], kLabelBlue[2], 40);
                ++total;
                if (onScreen == (alpha >= 235))
                    ++agree;
            }
        EXPECT_GT(agree, total * 9 / 10) << agree << " of " << total;
    }
}

TEST_F(WidgetsGlTest, WithoutACubeFileNothingIsDrawnAndPressesPassOn)
{
    open(QStringLiteral("no/such/cube.stl"));
    const QImage shot = frame();
    EXPECT_EQ(countColour(shot, 20, kH - 140, 80, 80, kBackground[0], kBackground[1],
                          kBackground[2], 0),
              80 * 80);
    const int passed = scene->passed;
    click(60, 100);
    EXPECT_EQ(scene->passed, passed + 2);
}

TEST_F(WidgetsGlTest, MissingLabelPictureLeavesItsFaceBareAndIsRetried)
{
    scene->cube->labels[0]->setImage(QStringLiteral(":/scene/text/none"), 1);
    scene->cube->labels[0]->texture = 0;
    const QImage shot = frame();
    widget->updateGL();
    EXPECT_EQ(scene->cube->labels[0]->texture, 0u);
    // The front face (lower half of the cube at home) has no label now; the
    // top one still has.
    EXPECT_EQ(countColour(shot, 30, kH - 95, 60, 25, kLabelBlue[0], kLabelBlue[1],
                          kLabelBlue[2], 40),
              0);
    EXPECT_GT(countColour(shot, 30, kH - 130, 60, 30, kLabelBlue[0], kLabelBlue[1],
                          kLabelBlue[2], 25),
              40);
    // Back to a good picture: loaded at the next frame.
    scene->cube->labels[0]->setImage(QStringLiteral(":/scene/text/qian"), 1);
    widget->updateGL();
    EXPECT_NE(scene->cube->labels[0]->texture, 0u);
}

TEST_F(WidgetsGlTest, GlutIsReadyOnceAContextExists)
{
    widget->makeCurrent();
    ASSERT_TRUE(ZEL::ensureGlut());
    EXPECT_TRUE(ZEL::ensureGlut());
    EXPECT_EQ(glutGet(GLUT_INIT_STATE), 1);
    // Bitmap text needs the initialised library.
    glRasterPos2d(0.0, 0.0);
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, 'A');
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlutSupportTest, WithoutADisplayItRefusesInsteadOfEndingTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            std::exit(ZEL::ensureGlut() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
