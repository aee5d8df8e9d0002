// How the transform handles look on screen (needs an X display: run under
// xvfb-run): the scale discs keep their size in pixels until the camera
// comes so close that they would be smaller than 0.1 mm, and then keep
// 0.1 mm; the dimension labels of a scale stay until the pointer leaves.

#include <GL/glew.h>

#include "EditingGLFixture.h"

#include "app/editing/OperationManager.h"
#include "app/editing/TransformerElement.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <cmath>

using namespace ZEL;

namespace {

constexpr int kLookWidth = 640;
constexpr int kLookHeight = 480;

class HandleLookGL : public EditingGLFixture {
protected:
    HandleLookGL() : EditingGLFixture(QSize(kLookWidth, kLookHeight)) {}

    void SetUp() override
    {
        EditingGLFixture::SetUp();
        if (IsSkipped())
            return;
        // Only the models and their handles: no plate, no feature edges
        // (and without the plate the handles must still show).
        leaveOutPlateAndEdges();
        startView();
    }

    // A selected cube of the given edge standing on the bed, the camera
    // focused on it as the focus button does; the frame then drawn.
    QImage focusedOn(double edge)
    {
        for (Model3D* m : scene->getModels(false))
            m->setVisible(false);
        Model3D* cube = scene->createModelSized(MeshGenerate::cube(1), edge, -1);
        cube->computeBoundingBox();
        cube->translation += Vec3(0, 0, -cube->boundingBox().min.raw(2));
        cube->computeBoundingBox();
        cube->setSelected(true);
        frame();
        EXPECT_TRUE(scene->slotDofocus());
        // Full drawing, as after any click in the view.
        scene->renderMode = 1;
        frame();
        return frame();
    }

    // Near-black pixels within `radius` pixels of the on-screen anchors of
    // the scale handles: the dark discs and rims the handles draw.
    int darkAroundScaleHandles(const QImage& image, int radius) const
    {
        int n = 0;
        for (const auto& element : manager->elements) {
            if (element->type() != TransformerElement::Scale || !element->isVisible())
                continue;
            Vec3 anchor;
            element->center(anchor);
            const Vec3 w = scene->camera->project(anchor);
            const int cx = qRound(w.raw(0));
            const int cy = kLookHeight - 1 - qRound(w.raw(1));
            const QRect box = QRect(cx - radius, cy - radius, 2 * radius + 1, 2 * radius + 1)
                                  .intersected(image.rect());
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                        ++n;
                }
        }
        return n;
    }
};

TEST_F(HandleLookGL, ScaleDiscsKeepATenthOfAMillimetreWhenZoomedOnATinyModel)
{
    // The same picture at two scales: a 40 mm cube and a 1 mm cube, each
    // filling the view after a focus.
    const QImage large = focusedOn(40.0);
    const int largeDark = darkAroundScaleHandles(large, 12);
    const QImage tiny = focusedOn(1.0);
    const int tinyDark = darkAroundScaleHandles(tiny, 12);
    tiny.save(QStringLiteral("editing_handles_tiny_model.png"));

    // Around the large cube: nine handles, each a disc a few pixels across.
    EXPECT_GT(largeDark, 9 * 5);
    EXPECT_LT(largeDark, 9 * 200);
    // So close to the tiny cube the discs would be far under 0.1 mm: they
    // keep 0.1 mm and so cover much more of the screen.
    EXPECT_GT(tinyDark, largeDark * 2) << "the discs shrank with the tiny model";
}

TEST_F(HandleLookGL, DimensionLabelsOfAScaleStayUntilThePointerLeavesAfterTheDrag)
{
    Model3D* cube = scene->createModel(MeshGenerate::cube(1));
    cube->translation = Vec3(0, 0, 10);
    cube->computeBoundingBox();
    cube->setSelected(true);
    scene->renderMode = 1;
    frame();

    auto windowPoint = [this](const Vec3& p) {
        const Vec3 w = scene->camera->project(p);
        return QPoint(qRound(w.raw(0)), qRound(w.raw(1)));
    };
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    };
    TransformerElement* side = nullptr;
    for (const auto& element : manager->elements) {
        Vec3 anchor;
        element->center(anchor);
        if (element->type() == TransformerElement::Scale && anchor.raw(0) > 9.0
            && std::fabs(anchor.raw(1)) < 1e-9)
            side = element.get();
    }
    ASSERT_NE(side, nullptr);
    Vec3 anchor;
    side->center(anchor);
    const QPoint from = windowPoint(anchor);
    const QPoint to = windowPoint(anchor + Vec3(10, 0, 0));
    const QPoint away(20, kLookHeight - 20);

    // Nothing hovered: the plain picture of the selection.
    scene->mouseMove(away.x(), away.y());
    const QImage plain = frame();
    // Hovering the handle shows its dimension labels.
    scene->mouseMove(from.x(), from.y());
    ASSERT_TRUE(side->isHovered());
    EXPECT_GT(differing(frame(), plain), 50);

    scene->mousePress(from.x(), from.y(), Qt::LeftButton, 0);
    frame();
    scene->mouseMove(to.x(), to.y());
    frame();
    scene->mouseRelease(to.x(), to.y(), Qt::LeftButton, 0);
    ASSERT_GT(cube->boundingBox().max.raw(0), 15.0) << "the drag scaled the cube";
    const QImage released = frame();
    released.save(QStringLiteral("editing_scale_released.png"));

    // The release leaves the handle as the drag had it, hovered with its
    // labels; the next pointer move tests the handles again, and away from
    // the handle the labels go.
    EXPECT_TRUE(side->isHovered());
    scene->mouseMove(away.x(), away.y());
    EXPECT_FALSE(side->isHovered());
    const QImage left = frame();
    EXPECT_GT(differing(released, left), 50);

    // That frame is the plain picture of the scaled selection: hovering the
    // handle and leaving it again gives it back unchanged.
    Vec3 moved;
    side->center(moved);
    const QPoint over = windowPoint(moved);
    scene->mouseMove(over.x(), over.y());
    ASSERT_TRUE(side->isHovered());
    frame();
    scene->mouseMove(away.x(), away.y());
    EXPECT_EQ(differing(left, frame()), 0);
}

}  // namespace
