#include "support/OffscreenGL.h"

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/cagebox/core/OperationManager.h"

#include <gtest/gtest.h>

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
