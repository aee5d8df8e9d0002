// The operation manager in a real OpenGL frame (needs an X display: run
// under xvfb-run): clicks pick models through the scene's colour-id pass,
// rubber bands are drawn and select, the handles and the footprint are
// drawn each frame, and the bitmap text writes the degree sign.

#include <GL/glew.h>

#include "EditingGLFixture.h"

#include "app/editing/BitmapText.h"
#include "app/editing/OperationManager.h"
#include "app/editing/TransformerElement.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace ZEL;

namespace {

constexpr int kPickWidth = 320;
constexpr int kPickHeight = 240;

// Counts its draws; never hit.
class CountingElement : public TransformerElement {
public:
    CountingElement(ModelScene* scene, QObject* manager) : TransformerElement(scene, manager)
    {
        elementType = 1;
    }
    void draw(bool onlyWhenHovered) override
    {
        ++draws;
        lastOnlyWhenHovered = onlyWhenHovered;
    }
    void center(Vec3& out) override { out = (boxMin + boxMax) / 2.0; }
    bool hitTest(const Vec3&, const Vec3&) override { return hovered = false; }
    int draws = 0;
    bool lastOnlyWhenHovered = false;
};

int litPixels(const QImage& image, QRgb background)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ++n;
    return n;
}

class ManagerGL : public EditingGLFixture {
protected:
    ManagerGL() : EditingGLFixture(QSize(kPickWidth, kPickHeight)) {}

    void SetUp() override
    {
        EditingGLFixture::SetUp();
        if (IsSkipped())
            return;
        left = addCube(Vec3(0, 0, 10));
        right = addCube(Vec3(60, 0, 10));
        startView();
        frame();
    }

    Model3D* addCube(const Vec3& at)
    {
        Model3D* m = scene->createModel(MeshGenerate::cube(1));
        m->translation = at;
        m->computeBoundingBox();
        return m;
    }

    QImage frame() { return EditingGLFixture::frame(OffscreenGL::Alpha::AsDrawn); }

    // Window position (y from the bottom) of a world point in the last
    // frame.
    QPoint at(const Vec3& p) const
    {
        const Vec3 w = scene->camera->project(p);
        return QPoint(qRound(w.raw(0)), qRound(w.raw(1)));
    }

    void click(const QPoint& p, int modifiers = 0)
    {
        sharedGL().bindTarget(QSize(kPickWidth, kPickHeight));
        scene->mousePress(p.x(), p.y(), Qt::LeftButton, modifiers);
        scene->mouseRelease(p.x(), p.y(), Qt::LeftButton, modifiers);
        frame();
    }

    Model3D* left = nullptr;
    Model3D* right = nullptr;
};

}  // namespace

TEST_F(ManagerGL, ClicksPickModelsByTheirColourIds)
{
    const QPoint onLeft = at(Vec3(0, 0, 20));
    const QPoint onRight = at(Vec3(60, 0, 20));
    ASSERT_TRUE(QRect(0, 0, kPickWidth, kPickHeight).contains(onLeft));
    ASSERT_TRUE(QRect(0, 0, kPickWidth, kPickHeight).contains(onRight));

    click(onLeft);
    EXPECT_TRUE(left->isSelected());
    EXPECT_FALSE(right->isSelected());
    EXPECT_EQ(manager->selection, QList<Model3D*>{left});

    click(onRight, Qt::ShiftModifier);
    EXPECT_TRUE(left->isSelected());
    EXPECT_TRUE(right->isSelected());

    // A hidden model cannot be picked: the click falls through to the
    // background and deselects.
    right->setVisible(false);
    frame();
    click(onRight);
    EXPECT_FALSE(left->isSelected());

    // The top row of the view comes as y = height; the read stays inside
    // the pick buffer.
    click(QPoint(5, kPickHeight));
    EXPECT_EQ(manager->state, OperationManager::Idle);
}

TEST_F(ManagerGL, RubberBandIsDrawnAndSelectsWhatItCovers)
{
    const QImage before = frame();
    const QPoint onRight = at(right->worldVertex(0));
    const QPoint start(onRight.x() + 30, onRight.y() + 30);
    const QPoint end(onRight.x() - 5, onRight.y() - 5);

    scene->mousePress(start.x(), start.y(), Qt::LeftButton, 0);
    ASSERT_EQ(manager->state, OperationManager::RubberBand);
    scene->mouseMove(end.x(), end.y());
    const QImage during = frame();
    // Inside the band, away from the models, the picture is tinted.
    const QPoint inside((start.x() + end.x()) / 2, kPickHeight - 1 - (start.y() + end.y()) / 2);
    EXPECT_NE(before.pixel(inside), during.pixel(inside));

    scene->mouseRelease(end.x(), end.y(), Qt::LeftButton, 0);
    EXPECT_TRUE(right->isSelected());
    EXPECT_FALSE(left->isSelected());
    const QImage after = frame();
    EXPECT_EQ(manager->state, OperationManager::Idle);
    Q_UNUSED(after);
}

TEST_F(ManagerGL, HandlesAreDrawnEveryFrameAndOnlyHoveredOnesDuringAPress)
{
    auto element = std::make_shared<CountingElement>(scene.get(), manager.get());
    manager->elements = {element};
    frame();
    EXPECT_EQ(element->draws, 0);  // nothing selected: no handles

    left->setSelected(true);
    frame();
    EXPECT_EQ(element->draws, 1);
    EXPECT_FALSE(element->lastOnlyWhenHovered);

    const QPoint onLeft = at(Vec3(0, 0, 20));
    scene->mousePress(onLeft.x(), onLeft.y(), Qt::LeftButton, 0);
    frame();
    EXPECT_TRUE(element->lastOnlyWhenHovered);
    scene->mouseRelease(onLeft.x(), onLeft.y(), Qt::LeftButton, 0);

    manager->slotSwitchTransform(2);
    frame();  // without the footprint
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ManagerGL, BitmapTextWritesTheDegreeSignAfterTheDigits)
{
    auto draw = [&](const char* ascii, const char* wide) {
        sharedGL().bindTarget(QSize(kPickWidth, kPickHeight));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        drawBitmapTextWide(ascii, wide);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return litPixels(sharedGL().grabTarget(OffscreenGL::Alpha::AsDrawn), qRgb(0, 0, 0));
    };
    const QByteArray degree = QString(QChar(0x00B0)).toLocal8Bit();
    const int digits = draw("90", "");
    const int withDegree = draw("90", degree.constData());
    EXPECT_GT(digits, 0);
    EXPECT_GT(withDegree, digits);
}
