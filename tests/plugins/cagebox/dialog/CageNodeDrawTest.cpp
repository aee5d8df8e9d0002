#include "support/OffscreenGL.h"

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ZEL;

TEST(CageNodeDrawing, TheSurfaceCageAndGizmoShow)
{
    OffscreenGL& gl = sharedGL();
    REQUIRE_GL(gl);
    gl.makeCurrent();
    OffscreenGL::ensureGlut();
    gl.bindTarget(QSize(200, 200));
    SceneGraph::CageModelingNode node;
    CageModeling::OperationManager manager(&node);
    node.axis->setFrame(Vec3(), Vec3(0, 0, 1));
    node.axis->setVisible(true);
    node.setPickCentres({Vec3(0.5, 0.5, 0.5), Vec3(), Vec3(0, 0, 0.5)});
    node.initializeGL();
    node.dispatchResize(200, 200);
    node.paint();
    const QImage frame = gl.grabTarget();
    // The surface's blue-grey in the middle, the clear colour in a corner.
    const QColor centre = frame.pixelColor(100, 100);
    EXPECT_GT(centre.blue(), centre.red());
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(242, 255, 242));
    gl.doneCurrent();
}

// The box in the start-up view: its top shows one even colour, the cage's
// faint tint lying over the surface (not fighting it for the same depth,
// which leaves the tint in some pixels and not in others).
TEST(CageNodeDrawing, TheBoxTopShowsOneEvenTint)
{
    OffscreenGL& gl = sharedGL();
    REQUIRE_GL(gl);
    gl.makeCurrent();
    OffscreenGL::ensureGlut();
    gl.bindTarget(QSize(200, 200));
    SceneGraph::CageModelingNode node;
    CageModeling::OperationManager manager(&node);
    manager.initType = 0;
    manager.newDesign();
    node.initializeGL();
    node.dispatchResize(200, 200);
    node.paint();
    const QImage frame = gl.grabTarget();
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
    gl.doneCurrent();
}
