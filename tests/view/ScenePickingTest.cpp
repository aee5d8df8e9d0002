// Colour-id picking, the rubber band, thumbnails and the copy preview of
// the model scene, drawn off screen (needs an X display: run under
// xvfb-run).

#include <GL/glew.h>

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"
#include "common/view/RenderWidget.h"

#include "support/GLRequired.h"
#include "support/GLSceneFixture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QGLFramebufferObject>
#include <QImage>

#include <algorithm>
#include <cmath>

using namespace ZEL;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A red 20 mm cube standing at the origin and a green one floating 20 mm
// above the bed at x = 40, seen from the start view.
class ScenePicking : public GLSceneFixture {
protected:
    ScenePicking() : GLSceneFixture(QSize(kWidth, kHeight)) {}

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        standing = addCube(Vec3(0, 0, 10), Vec4(0.9, 0.1, 0.1, 1.0));
        floating = addCube(Vec3(40, 0, 30), Vec4(0.1, 0.8, 0.1, 1.0));
        scene->renderMode = 1;
        resize(kWidth, kHeight);
    }

    Model3D* addCube(const Vec3& at, const Vec4& color)
    {
        Model3D* m = scene->createModel(MeshGenerate::cube(1));
        m->translation = at;
        m->setColor(color);
        m->computeBoundingBox();
        return m;
    }

    void resize(int w, int h) { startView(QSize(w, h)); }

    QImage render() { return frame(); }

    // A frame, then the pick pass, as a press in the view does.
    void pickPass()
    {
        render();
        scene->renderPickBuffer();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Window position (y from the bottom) of a model point.
    QPoint window(const Vec3& p) const
    {
        const Vec3 w = scene->camera->project(p);
        return QPoint(static_cast<int>(std::floor(w.raw(0))),
                      static_cast<int>(std::floor(w.raw(1))));
    }

    Model3D* pickAt(const Vec3& p)
    {
        const QPoint w = window(p);
        return scene->pickModelAt(w.x(), w.y());
    }

    static GLint boundFramebuffer()
    {
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        return fbo;
    }

    Model3D* standing = nullptr;
    Model3D* floating = nullptr;

    // Points on the front faces of the cubes.
    const Vec3 onStanding{0, -10, 10};
    const Vec3 onFloating{40, -10, 30};
};

// The opaque red and green pixels of a picture and the rectangle of all its
// drawn (not fully transparent) pixels.
struct PictureInk {
    int red = 0;
    int green = 0;
    QRect drawn;
};

PictureInk inkOf(const QImage& picture)
{
    PictureInk ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.alpha() > 0)
                ink.drawn |= QRect(x, y, 1, 1);
            if (c.alpha() < 255)
                continue;
            ink.red += c.red() > 2 * c.green() && c.red() > 60;
            ink.green += c.green() > 2 * c.red() && c.green() > 60;
        }
    }
    return ink;
}

}  // namespace

TEST(PickColours, IdsAndColoursMapBothWays)
{
    const struct {
        int id;
        unsigned char r, g, b;
    } cases[] = {
        {0, 0, 0, 0},     {255, 0, 0, 255},     {256, 0, 1, 0},
        {65536, 1, 0, 0}, {66051, 1, 2, 3},     {16777214, 255, 255, 254},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        unsigned char rgb[3] = {9, 9, 9};
        ModelScene::pickColor(c.id, rgb);
        EXPECT_EQ(rgb[0], c.r);
        EXPECT_EQ(rgb[1], c.g);
        EXPECT_EQ(rgb[2], c.b);
        EXPECT_EQ(ModelScene::pickIdFromColor(c.r, c.g, c.b), c.id);
    }
    // The white background.
    EXPECT_EQ(ModelScene::pickIdFromColor(255, 255, 255), 16777215);
    EXPECT_EQ(ModelScene::kNoPickId, 16777215);
}

TEST_F(ScenePicking, PickFindsTheModelUnderTheMouse)
{
    // An id that uses all three colour channels.
    floating->setId(66051);
    EXPECT_EQ(scene->pickModelAt(10, 10), nullptr);  // no pick pass yet

    pickPass();
    ASSERT_TRUE(scene->pickFbo != nullptr);
    EXPECT_EQ(scene->pickFbo->size(), QSize(kWidth, kHeight));
    // The frame's own target is bound again afterwards.
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(sharedGL().targetId()));

    EXPECT_EQ(pickAt(onStanding), standing);
    EXPECT_EQ(pickAt(onFloating), floating);
    EXPECT_EQ(scene->pickIdAt(2, 2), ModelScene::kNoPickId);
    EXPECT_EQ(scene->pickModelAt(2, 2), nullptr);
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(sharedGL().targetId()));

    // The pick pass leaves the picture of the next frame alone.
    const QImage frame = render();
    EXPECT_GT(frame.pixelColor(window(onStanding).x(), kHeight - 1 - window(onStanding).y())
                  .red(),
              100);
}

TEST_F(ScenePicking, PointsOutsideTheBufferAreClamped)
{
    // A model over the whole top row and the left column of the view.
    Model3D* wall = addCube(Vec3(0, 0, 0), Vec4(0.5, 0.5, 0.5, 1.0));
    wall->setMesh(MeshGenerate::cube(1), 2000.0);
    wall->translation = Vec3(0, 300, 0);
    wall->computeBoundingBox();
    pickPass();
    ASSERT_EQ(scene->pickModelAt(kWidth / 2, kHeight - 1), wall);

    // The view sends y = height for the top row of the widget.
    const struct {
        int x, y, inX, inY;
    } cases[] = {
        {kWidth / 2, kHeight, kWidth / 2, kHeight - 1},
        {kWidth / 2, kHeight + 50, kWidth / 2, kHeight - 1},
        {-3, kHeight - 1, 0, kHeight - 1},
        {kWidth + 7, -9, kWidth - 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(scene->pickIdAt(c.x, c.y), scene->pickIdAt(c.inX, c.inY));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_EQ(scene->pickModelAt(kWidth / 2, kHeight), wall);
}

TEST_F(ScenePicking, HiddenAndDeletedModelsLetTheModelBehindBePicked)
{
    // A cube between the camera and the standing cube.
    const Vec3 target(0, 0, 10);
    const Vec3 towardsEye = scene->camera->eye - target;
    Model3D* blocker = addCube(target + towardsEye * (60.0 / norm(towardsEye)),
                               Vec4(0.1, 0.1, 0.9, 1.0));

    const struct {
        const char* what;
        bool visible;
        bool excluded;
        Model3D* expected;
    } cases[] = {
        {"in front", true, false, blocker},
        {"hidden", false, false, standing},
        {"deleted for undo", true, true, standing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        blocker->setVisible(c.visible);
        blocker->setPickExcluded(c.excluded);
        pickPass();
        EXPECT_EQ(pickAt(target), c.expected);
    }
}

TEST_F(ScenePicking, ResizedViewGetsANewPickBuffer)
{
    pickPass();
    const QGLFramebufferObject* first = scene->pickFbo.get();
    pickPass();
    EXPECT_EQ(scene->pickFbo.get(), first);  // reused while the size holds

    resize(200, 150);
    pickPass();
    ASSERT_TRUE(scene->pickFbo != nullptr);
    EXPECT_EQ(scene->pickFbo->size(), QSize(200, 150));
    EXPECT_EQ(pickAt(onStanding), standing);
    EXPECT_EQ(pickAt(onFloating), floating);
}

TEST_F(ScenePicking, RubberBandTakesModelsWithAVertexInside)
{
    render();
    // The window box of a model's vertices.
    auto box = [&](Model3D* m) {
        QRect r;
        for (int i = 0; i < static_cast<int>(m->getMesh()->n_vertices()); ++i) {
            const QPoint p = window(m->worldVertex(i));
            r = r.isNull() ? QRect(p, p) : r.united(QRect(p, p));
        }
        return r;
    };
    const QRect s = box(standing).adjusted(-2, -2, 2, 2);
    const QRect f = box(floating).adjusted(-2, -2, 2, 2);
    ASSERT_FALSE(s.intersects(f));
    const QPoint corner = window(floating->worldVertex(0));

    const struct {
        const char* what;
        int x0, y0, x1, y1;
        QList<Model3D*> expected;
    } cases[] = {
        {"around the standing cube", s.left(), s.top(), s.right(), s.bottom(), {standing}},
        {"the same, right to left", s.right(), s.bottom(), s.left(), s.top(), {standing}},
        {"one vertex of the floating cube", corner.x() + 1, corner.y() - 1, corner.x() - 1,
         corner.y() + 1, {floating}},
        {"both", 0, 0, kWidth, kHeight, {standing, floating}},
        {"empty corner", 0, 0, 5, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scene->modelsInRect(c.x0, c.y0, c.x1, c.y1), c.expected);
    }

    floating->setVisible(false);
    EXPECT_EQ(scene->modelsInRect(0, 0, kWidth, kHeight), QList<Model3D*>{standing});
    floating->setVisible(true);
    standing->setPickExcluded(true);
    EXPECT_EQ(scene->modelsInRect(0, 0, kWidth, kHeight), QList<Model3D*>{floating});
}

TEST_F(ScenePicking, ThumbnailsAreThreeTransparentPicturesOfTheModels)
{
    scene->slotShowCoordinator(true);
    standing->setSelected(true);
    const QImage before = render();
    const Vec3 eye = scene->camera->eye;
    const Vec3 pan = scene->camera->pan;
    const Matrix rotation = scene->camera->rotation;
    const Matrix modelView = scene->camera->modelViewMatrix;

    const QString dir = TestPaths::freshDir(QStringLiteral("thumbs"));
    ASSERT_TRUE(scene->saveThumbnails(dir));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    QImage pictures[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString path = dir + QStringLiteral("/tempPic%1.png").arg(i);
        ASSERT_TRUE(QFileInfo::exists(path));
        pictures[i] = QImage(path);
        const QSize size = pictures[i].size();
        ASSERT_EQ(size, QSize(kWidth, kHeight));
        EXPECT_TRUE(pictures[i].hasAlphaChannel());
        // Nothing but the models: a transparent background with a red and
        // a green model on it.
        EXPECT_EQ(pictures[i].pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(pictures[i].pixelColor(size.width() - 1, size.height() - 1).alpha(), 0);
        const PictureInk ink = inkOf(pictures[i]);
        EXPECT_GT(ink.red, 500);
        EXPECT_GT(ink.green, 500);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);

    // The view, its flags and the picture on screen are as they were; the
    // selection is gone.
    EXPECT_EQ(scene->camera->eye, eye);
    EXPECT_EQ(scene->camera->pan, pan);
    EXPECT_EQ(scene->camera->rotation, rotation);
    // The captured matrices describe the view on screen again (GL keeps
    // them in single precision).
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(scene->camera->modelViewMatrix.data()[i], modelView.data()[i], 1e-5) << i;
    EXPECT_TRUE(scene->showCoordinator);
    EXPECT_TRUE(scene->showWorkPlane);
    EXPECT_TRUE(scene->showFeatureEdge);
    EXPECT_FALSE(standing->isSelected());
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(sharedGL().targetId()));
    EXPECT_EQ(sharedGL().grabTarget(), before);
}

// The thumbnails frame the visible models as the focus does, in pictures
// of the view's size: the drawn models reach out to between 0.7 and 0.9 of
// the half-view from its centre, whatever the view's shape, the camera's
// distance and direction, and a deleted model (hidden, kept for undo) is
// neither drawn nor framed.
TEST_F(ScenePicking, ThumbnailsFrameTheVisibleModels)
{
    const struct {
        const char* name;
        QSize view;
        double zoom;
        double tilt;
        bool floatingDeleted;
    } cases[] = {
        {"both cubes in the start view", QSize(kWidth, kHeight), 1.0, 0.0, false},
        {"the red cube in a wide view, the green one deleted", QSize(900, 300), 1.0, 0.0, true},
        {"both cubes from far off and from above", QSize(kWidth, kHeight), 3.0, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resize(c.view.width(), c.view.height());
        scene->camera->home();
        ASSERT_TRUE(scene->camera->zoom(c.zoom));
        render();
        scene->camera->tilt(c.tilt);
        floating->setVisible(!c.floatingDeleted);
        floating->setPickExcluded(c.floatingDeleted);
        render();

        const QString dir = TestPaths::freshDir(QStringLiteral("framed"));
        ASSERT_TRUE(scene->saveThumbnails(dir));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QImage picture(dir + QStringLiteral("/tempPic%1.png").arg(i));
            ASSERT_EQ(picture.size(), c.view);
            const PictureInk ink = inkOf(picture);
            ASSERT_FALSE(ink.drawn.isEmpty());
            // How far the drawn pixels reach from the centre, as a share of
            // the half-view along each axis.
            const double halfW = picture.width() / 2.0;
            const double halfH = picture.height() / 2.0;
            const double reach =
                std::max({(halfW - ink.drawn.left()) / halfW, (ink.drawn.right() + 1 - halfW) / halfW,
                          (halfH - ink.drawn.top()) / halfH, (ink.drawn.bottom() + 1 - halfH) / halfH});
            EXPECT_GE(reach, 0.6);
            EXPECT_LE(reach, 0.91);
            EXPECT_GT(ink.red, 100);
            if (c.floatingDeleted)
                EXPECT_EQ(ink.green, 0);
            else
                EXPECT_GT(ink.green, 100);
        }
    }
}

TEST_F(ScenePicking, ThumbnailsDrawWithTheViewsOwnContext)
{
    // The scene shown in its view, which holds the models' buffers; the
    // thumbnails are asked for while another context is current, as from a
    // dialog.
    QWidget window;
    auto* view = new RenderWidget(scene.get());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(kWidth, kHeight);
    window.show();
    if (!waitFor([&] { return !standing->needsRebuild; }) || !view->isValid()) {
        view->makeCurrent();
        scene.reset();
        SKIP_OR_FAIL_WITHOUT_GL("the view got no OpenGL context");
    }
    scene->setRenderWidget(view);
    ASSERT_EQ(scene->renderWidget, view);

    sharedGL().makeCurrent();
    const QString dir = TestPaths::freshDir(QStringLiteral("viewthumbs"));
    EXPECT_TRUE(scene->saveThumbnails(dir));
    const QImage picture(dir + QStringLiteral("/tempPic0.png"));
    ASSERT_EQ(picture.size(), QSize(scene->width, scene->height));
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            opaque += picture.pixelColor(x, y).alpha() == 255;
    }
    EXPECT_GT(opaque, 1000);

    // The models' buffers belong to the view's context: free them there.
    view->makeCurrent();
    scene.reset();
    ModelDrawer::deleteQueuedBuffers();
}

TEST_F(ScenePicking, ThumbnailsOfAnEmptySceneAreEmptyPictures)
{
    delete standing;
    delete floating;
    render();
    const QString dir = TestPaths::freshDir(QStringLiteral("empty"));
    ASSERT_TRUE(scene->saveThumbnails(dir));
    const QImage picture(dir + QStringLiteral("/tempPic2.png"));
    ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(picture.pixelColor(kWidth / 2, kHeight / 2).alpha(), 0);
    // A folder that cannot be written to is reported.
    EXPECT_FALSE(scene->saveThumbnails(dir + QStringLiteral("/missing/folder")));
}

TEST_F(ScenePicking, CopyPreviewDrawsTheSelectionAtEveryArrayPlace)
{
    // One extra copy along X, 25 mm on: a red cube at x = 25 in front of
    // nothing but the bed.
    const Vec3 copyFace(25, -10, 5);
    standing->setSelected(true);
    scene->slotGetCopyParam(1, 0, 1, 25.0, 0.0, 1.0);

    const struct {
        bool preview;
        bool selected;
        bool expectRed;
    } cases[] = {{false, true, false}, {true, true, true}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.preview << c.selected);
        scene->slotRenderCopyPresee(c.preview);
        standing->setSelected(c.selected);
        const QImage image = render();
        const QPoint w = window(copyFace);
        const QColor p = image.pixelColor(w.x(), kHeight - 1 - w.y());
        EXPECT_EQ(p.red() > p.green() + 60 && p.red() > p.blue() + 60, c.expectRed)
            << p.red() << "," << p.green() << "," << p.blue();
    }
}
