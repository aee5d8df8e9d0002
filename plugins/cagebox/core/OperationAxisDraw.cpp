// The gizmo's drawing: OpenGL and GLUT solids, with the cage's matrices
// loaded.

#include <GL/glew.h>

#include "plugins/cagebox/core/OperationAxis.h"

#include "plugins/cagebox/core/CageGeometry.h"

#include <GL/freeglut.h>

#include <cmath>

namespace ZEL {
namespace CageModeling {

namespace {

// Multiplies the rotation turning +Z onto direction into the model-view.
void turnFromZ(const Vec3& direction)
{
    const Matrix m = rotationBetween(Vec3(0.0, 0.0, 1.0), direction).toMatrix();
    glMultMatrixd(m.data());
}

}  // namespace

void OperationAxis::draw()
{
    if (!visible)
        return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    const double s = size / 0.6655;
    for (int i = 0; i < 3; ++i) {
        // An arrow not taken has its axis colour (the colour of its ring).
        float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        colour[i] = 0.6f;
        if (i == selected)
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        else
            glColor4fv(colour);
        const Vec3 tip = origin + axes[i] * size;
        glLineWidth(3.0f);
        glBegin(GL_LINES);
        glVertex3d(origin[0], origin[1], origin[2]);
        glVertex3d(tip[0], tip[1], tip[2]);
        glEnd();
        glPushMatrix();
        glTranslated(tip[0], tip[1], tip[2]);
        turnFromZ(axes[i]);
        glutSolidCone(0.03 * s, 0.09 * s, 20, 10);
        glPopMatrix();

        colour[i] = i == hoveredRing ? 1.0f : 0.6f;
        glColor4fv(colour);
        glPushMatrix();
        glTranslated(origin[0], origin[1], origin[2]);
        turnFromZ(axes[i]);
        glutSolidTorus(0.005 * s, ringRadius(i), 10, 30);
        glPopMatrix();
    }
    glLineWidth(1.0f);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace CageModeling
}  // namespace ZEL
