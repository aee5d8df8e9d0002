// Editing overlays that are drawn without the depth test, so that they show
// where a model stands in front of them: the align guide's outline of the
// selection, the align tool's reference box, the rotate handle's dial and
// the rotate handles themselves (band and arrow heads). Each is looked for
// at points of it that lie behind a model (needs an X display: run under
// xvfb-run).

#include <GL/glew.h>

#include "EditingGLFixture.h"

#include "app/editing/AlignBoundingBox.h"
#include "app/editing/OperationManager.h"
#include "app/editing/TransformerElement.h"
#include "app/editing/TransformerRotateElement.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace ZEL;

namespace {

constexpr int kDrawnWidth = 640;
constexpr int kDrawnHeight = 480;

// A selected 20 mm cube standing on the bed at the origin, seen from the
// front and above (the camera's home direction, closer); no plate, no
// feature edges.
class DrawnThroughModelsGL : public EditingGLFixture {
protected:
    explicit DrawnThroughModelsGL(QSize viewSize = QSize(kDrawnWidth, kDrawnHeight))
        : EditingGLFixture(viewSize)
    {
    }

    void SetUp() override
    {
        EditingGLFixture::SetUp();
        if (IsSkipped())
            return;
        leaveOutPlateAndEdges();
        startView();
        cube = scene->createModel(MeshGenerate::cube(1));
        cube->translation = Vec3(0, 0, 10);
        cube->computeBoundingBox();
        cube->setSelected(true);
        ASSERT_TRUE(scene->camera->zoom(0.4));
        scene->renderMode = 1;
        frame();
        manager->publishSelection();
        frame();
    }

    // Whether the line of sight to p enters the cube well before it
    // reaches p (p may lie on the cube's far side).
    bool behindCube(const Vec3& p) const { return behind(*cube, p); }

    // Whether the line of sight to p enters the model's box well before it
    // reaches p.
    bool behind(const Model3D& model, const Vec3& p) const
    {
        const AABB box = model.boundingBox();
        const Vec3 from = scene->camera->eye;
        double enter = 0.0;
        double leave = 1.0;
        for (int k = 0; k < 3; ++k) {
            const double d = p.raw(k) - from.raw(k);
            const double t0 = (box.min.raw(k) - from.raw(k)) / d;
            const double t1 = (box.max.raw(k) - from.raw(k)) / d;
            enter = std::max(enter, std::min(t0, t1));
            leave = std::min(leave, std::max(t0, t1));
        }
        return enter < leave && enter < 0.99;
    }

    // The pixel (top row first) where p shows.
    QPoint pixelOf(const Vec3& p) const
    {
        const Vec3 w = scene->camera->project(p);
        return QPoint(qRound(w.raw(0)), size.height() - 1 - qRound(w.raw(1)));
    }

    Model3D* cube = nullptr;
};

// The largest difference of a colour channel between p and q.
int colourDistance(const QColor& p, const QColor& q)
{
    return std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                     std::abs(p.blue() - q.blue())});
}

// Whether the colours of a and b at a pixel within one of at pass test.
bool anyPixelNear(const QImage& a, const QImage& b, QPoint at,
                  const std::function<bool(const QColor&, const QColor&)>& test)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(at.x() + dx, at.y() + dy);
            if (test(a.pixelColor(p), b.pixelColor(p)))
                return true;
        }
    return false;
}

// Whether a pixel within one of at differs clearly between the pictures.
bool changedNear(const QImage& a, const QImage& b, QPoint at)
{
    return anyPixelNear(a, b, at,
                        [](const QColor& p, const QColor& q) { return colourDistance(p, q) > 24; });
}

TEST_F(DrawnThroughModelsGL, OverlaysShowWhereTheyPassBehindAModel)
{
    AlignBoundingBox& align = *manager->alignBox;
    TransformerRotateElement* turnAboutZ = nullptr;
    for (const auto& element : manager->elements) {
        auto* rotate = dynamic_cast<TransformerRotateElement*>(element.get());
        if (rotate && rotate->axis.raw(2) > 0.5)
            turnAboutZ = rotate;
    }
    ASSERT_NE(turnAboutZ, nullptr);

    // Points along each overlay's back part, hidden by the cube.
    auto along = [](const Vec3& a, const Vec3& b) {
        std::vector<Vec3> points;
        for (int i = 1; i < 8; ++i)
            points.push_back(a + (b - a) * (i / 8.0));
        return points;
    };
    struct Case {
        const char* name;
        std::function<void(bool)> show;
        std::vector<Vec3> hidden;
    };
    std::vector<Vec3> dial;
    // The dial's inner band around the cube on the bed (radius 1.1 times
    // the half diagonal, plus 3, plus half its width), its far side.
    const double band = 1.1 * std::sqrt(200.0) + 3.0 + 1.0;
    for (int degrees = 60; degrees <= 120; degrees += 10)
        dial.push_back(Vec3(band * std::cos(degrees * M_PI / 180.0),
                            band * std::sin(degrees * M_PI / 180.0), 0.0));
    const Case cases[] = {
        {"the align guide's outline of the selection, on the cube's back plane",
         [&](bool on) {
             align.mode = on ? AlignBoundingBox::SnapOn : AlignBoundingBox::SnapOff;
             align.planeName = QStringLiteral("XZ");
             align.snapAxis = 1;
             align.snapPoint = Vec3(0, 10, 0);
             align.targetIsModel = false;
             align.targetBox = cube->boundingBox();
         },
         // Its lower edge (the box grown by 0.8).
         along(Vec3(-10.8, 10, -0.8), Vec3(10.8, 10, -0.8))},
        {"the align tool's reference box, of a place behind the cube",
         [&](bool on) {
             AABB reference;
             if (on) {
                 reference.extendPoint(Vec3(-5, 12, 0));
                 reference.extendPoint(Vec3(5, 18, 8));
             }
             manager->alignReferenceBox = reference;
             manager->alignReferenceValid = true;
         },
         // Its top edges across the view.
         [&] {
             std::vector<Vec3> points = along(Vec3(-5, 12, 8), Vec3(5, 12, 8));
             for (const Vec3& p : along(Vec3(-5, 18, 8), Vec3(5, 18, 8)))
                 points.push_back(p);
             return points;
         }()},
        {"the rotate handle's dial, while the handle is hovered after a turn",
         [&](bool on) {
             // The dial's zero direction, as the last drag left it.
             turnAboutZ->referenceDirection = Vec3(1, 0, 0);
             turnAboutZ->setHovered(on);
         },
         dial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(false);
        const QImage without = frame();
        c.show(true);
        const QImage with = frame();
        with.save(QStringLiteral("editing_drawn_through_models_%1.png").arg(&c - cases));
        c.show(false);
        int shown = 0;
        for (const Vec3& p : c.hidden) {
            ASSERT_TRUE(behindCube(p)) << p.raw(0) << "," << p.raw(1) << "," << p.raw(2);
            shown += changedNear(with, without, pixelOf(p)) ? 1 : 0;
        }
        EXPECT_EQ(shown, static_cast<int>(c.hidden.size()));
    }
}

// The rotate handles with a small grey cube between them and the eye.
// Larger than the view of the other overlays: a handle is drawn a constant
// size on screen, and its band is only a few pixels wide even at this size.
class RotateHandlesBehindAModelGL : public DrawnThroughModelsGL {
protected:
    RotateHandlesBehindAModelGL() : DrawnThroughModelsGL(QSize(1280, 960)) {}

    void SetUp() override
    {
        DrawnThroughModelsGL::SetUp();
        if (IsSkipped())
            return;
        blocker = scene->createModel(MeshGenerate::cube(1));
        blocker->setColor(Vec4(0.8, 0.8, 0.8, 1.0));
        blocker->setSelected(false);
    }

    TransformerRotateElement* rotateHandle(int axis) const
    {
        for (const auto& element : manager->elements) {
            auto* rotate = dynamic_cast<TransformerRotateElement*>(element.get());
            if (rotate && rotate->axis.raw(axis) > 0.5)
                return rotate;
        }
        return nullptr;
    }

    // Puts the blocker a third of the way from p to the eye, four handle
    // sizes wide.
    void blockView(const Vec3& p, double handleSize)
    {
        const double edge = 20.0;  // of cube(1)
        const double s = 4.0 * handleSize / edge;
        blocker->scale = Vec3(s, s, s);
        blocker->translation = p + (scene->camera->eye - p) / 3.0;
        blocker->computeBoundingBox();
    }

    Model3D* blocker = nullptr;
};

// Where a rotate handle draws: points along the middle of its quarter band
// and the centres of its two arrow heads; and a point beside it, across the
// anchor. The handle opens away from the box along the two axes other than
// its own (in their order); its sizes go in d, its handle size / 3.5.
struct HandlePoints {
    std::vector<Vec3> band;
    std::vector<Vec3> heads;
    Vec3 beside;
    double handleSize = 0.0;
};

HandlePoints handlePoints(TransformerRotateElement& handle)
{
    Vec3 a;
    handle.center(a);
    const Vec3 c = (handle.boxMin + handle.boxMax) / 2.0;
    const int own = TransformerElement::dominantAxis(handle.axis);
    std::vector<Vec3> out;
    for (int i = 0; i < 3; ++i) {
        if (i == own)
            continue;
        Vec3 e;
        e.raw(i) = a.raw(i) > c.raw(i) ? 1.0 : -1.0;
        out.push_back(e);
    }
    const Vec3& u = out[0];
    const Vec3& v = out[1];
    HandlePoints points;
    points.handleSize = handle.handleSize(a);
    const double d = points.handleSize / 3.5;
    for (int degrees = 10; degrees <= 80; degrees += 10) {
        const double phi = degrees * M_PI / 180.0;
        points.band.push_back(a + (u * std::cos(phi) + v * std::sin(phi)) * (2.5 * d));
    }
    points.heads
        = {a + u * (2.5 * d) - v * (2.0 * d / 3.0), a + v * (2.5 * d) - u * (2.0 * d / 3.0)};
    points.beside = a - (u + v) * (2.0 * d);
    return points;
}

// Whether a pixel within one of at has the colour (each channel within 70).
bool colourNear(const QImage& image, QPoint at, const QColor& colour)
{
    return anyPixelNear(image, image, at, [&](const QColor& p, const QColor&) {
        return colourDistance(p, colour) < 70;
    });
}

// The band and both arrow heads of the handles turning about y and z show
// in their colour, black or the hover red, where a model stands in front
// of them. (The handle turning about x is seen edge-on from here.)
TEST_F(RotateHandlesBehindAModelGL, BandAndArrowHeadsShowThroughAModelInFront)
{
    const struct {
        const char* name;
        int axis;
        bool hovered;
        QColor colour;
    } cases[] = {
        {"about z", 2, false, Qt::black},
        {"about z, hovered", 2, true, Qt::red},
        {"about y", 1, false, Qt::black},
        {"about y, hovered", 1, true, Qt::red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransformerRotateElement* handle = rotateHandle(c.axis);
        ASSERT_NE(handle, nullptr);
        // The dial's zero direction, as the last drag left it: away from
        // the handle.
        handle->referenceDirection = Vec3(1, 0, 0);
        handle->setHovered(c.hovered);
        frame();
        const HandlePoints points = handlePoints(*handle);
        Vec3 anchor;
        handle->center(anchor);
        blockView(anchor, points.handleSize);
        const QImage picture = frame();
        picture.save(QStringLiteral("editing_rotate_handle_behind_model_%1.png").arg(&c - cases));
        handle->setHovered(false);
        ASSERT_TRUE(behind(*blocker, points.beside));
        ASSERT_FALSE(colourNear(picture, pixelOf(points.beside), c.colour))
            << "the blocker shows in the handle's colour";

        const struct {
            const char* part;
            const std::vector<Vec3>& at;
        } parts[] = {{"band", points.band}, {"arrow heads", points.heads}};
        for (const auto& part : parts) {
            int shown = 0;
            for (const Vec3& p : part.at) {
                ASSERT_TRUE(behind(*blocker, p)) << part.part;
                shown += colourNear(picture, pixelOf(p), c.colour) ? 1 : 0;
            }
            EXPECT_EQ(shown, static_cast<int>(part.at.size())) << part.part;
        }
    }
}

}  // namespace
