#include "support/OffscreenGL.h"

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/cagebox/core/OperationManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ZEL;

namespace {

// A cage node with its manager, drawn into a 200 x 200 offscreen picture.
class CageNodeDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_GL(gl);
        gl.makeCurrent();
        OffscreenGL::ensureGlut();
        gl.bindTarget(QSize(200, 200));
    }
    void TearDown() override
    {
        if (gl.valid())
            gl.doneCurrent();
    }

    QImage draw()
    {
        node.initializeGL();
        node.dispatchResize(200, 200);
        node.paint();
        return gl.grabTarget();
    }

    OffscreenGL& gl = sharedGL();
    SceneGraph::CageModelingNode node;
    CageModeling::OperationManager manager {&node};
};

}  // namespace

TEST_F(CageNodeDrawing, TheSurfaceCageAndGizmoShow)
{
    node.axis->setFrame(Vec3(), Vec3(0, 0, 1));
    node.axis->setVisible(true);
    node.setPickCentres({Vec3(0.5, 0.5, 0.5), Vec3(), Vec3(0, 0, 0.5)});
    const QImage frame = draw();
    // The surface's blue-grey in the middle, the clear colour in a corner.
    const QColor centre = frame.pixelColor(100, 100);
    EXPECT_GT(centre.blue(), centre.red());
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(242, 255, 242));
}

// The box in the start-up view: its top shows one even colour, the cage's
// faint tint lying over the surface (not fighting it for the same depth,
// which leaves the tint in some pixels and not in others).
TEST_F(CageNodeDrawing, TheBoxTopShowsOneEvenTint)
{
    manager.initType = 0;
    manager.newDesign();
    const QImage frame = draw();
    // Inside the top face, clear of its edges and of the Z axis.
    const QColor middle = frame.pixelColor(130, 80);
    int uneven = 0;
    for (int y = 76; y <= 90; ++y) {
        for (int x = 120; x <= 145; ++x) {
            const QColor c = frame.pixelColor(x, y);
            // The tint changes a channel by about ten levels; the fan's
            // two triangles may differ by one.
            if (std::abs(c.red() - middle.red()) > 2 || std::abs(c.green() - middle.green()) > 2
                || std::abs(c.blue() - middle.blue()) > 2)
                ++uneven;
        }
    }
    EXPECT_EQ(uneven, 0);
}
