// Editing overlays that are drawn without the depth test, so that they show
// where a model stands in front of them: the align guide's outline of the
// selection, the align tool's reference box and the rotate handle's dial.
// Each is looked for at points of it that lie behind a model (needs an X
// display: run under xvfb-run).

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

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A selected 20 mm cube standing on the bed at the origin, seen from the
// front and above (the camera's home direction, closer); no plate, no
// feature edges.
class DrawnThroughModelsGL : public EditingGLFixture {
protected:
    DrawnThroughModelsGL() : EditingGLFixture(QSize(kWidth, kHeight)) {}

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
    bool behindCube(const Vec3& p) const
    {
        const AABB box = cube->boundingBox();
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
        return QPoint(qRound(w.raw(0)), kHeight - 1 - qRound(w.raw(1)));
    }

    Model3D* cube = nullptr;
};

// Whether a pixel within one of at differs clearly between the pictures.
bool changedNear(const QImage& a, const QImage& b, QPoint at)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor p = a.pixelColor(at.x() + dx, at.y() + dy);
            const QColor q = b.pixelColor(at.x() + dx, at.y() + dy);
            if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue())})
                > 24)
                return true;
        }
    return false;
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

}  // namespace
