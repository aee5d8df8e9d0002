// Drawing of the operation manager: the selection footprint, the align
// reference box and the handles inside the frame, and the rubber band over
// it. Runs with the view's OpenGL context current.

#include <GL/glew.h>

#include "app/editing/OperationManager.h"

#include "app/editing/DashedLine.h"
#include "app/editing/TransformerElement.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

namespace ZEL {

namespace {

// Every vertex in these drawing routines goes through this helper, so each point is sent to OpenGL
// one at a time inside a glBegin/glEnd pair.
void vertex(double x, double y, double z)
{
    glVertex3d(x, y, z);
}

}  // namespace

// Nothing is drawn while the selection bounding box is empty. Otherwise the footprint comes first,
// and then the handles and the align guide. Both are drawn unlit, with colour material on, in the
// current colour, and lighting is switched back on at the end.
void OperationManager::drawTransformerElements()
{
    if (boundingBox.empty)
        return;
    // Only transform modes 0 and 3 get the footprint. Other modes show just the handles.
    if (transformMode == 0 || transformMode == 3)
        drawSelectionFootprint();

    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto& element : elements) {
        // Hidden elements are skipped. draw is told whether a mouse button is held: mousePress
        // stores the button and mouseRelease sets it back to 0.
        if (element->isVisible())
            element->draw(button != 0);
    }
    drawAlignGuide();
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
}

// Draws the box's x/y rectangle at its lowest z, plus a vertical line through its centre. For a
// box from (0,0,0) to (10,20,5), the loop has corners (0,0), (10,0), (10,20) and (0,20) at z 0,
// and the line runs at (5,10) from z 0 to z 5.
void OperationManager::drawSelectionFootprint()
{
    const Vec3& lo = boundingBox.min;
    const Vec3& hi = boundingBox.max;
    const double z = lo.raw(2);
    const Vec3 c = (lo + hi) / 2.0;

    glDisable(GL_LIGHTING);
    // With the depth test off, the footprint shows through models. It is still off when this
    // method returns.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The stipple stays enabled through drawAlignReferenceBox, so the reference box is stippled
    // too. It is disabled only after that call.
    glLineStipple(1, 0xF0F0);
    glEnable(GL_LINE_STIPPLE);
    glLineWidth(1.2f);
    glColor4f(0.2f, 0.2f, 0.2f, 0.8f);
    glBegin(GL_LINE_LOOP);
    vertex(lo.raw(0), lo.raw(1), z);
    vertex(hi.raw(0), lo.raw(1), z);
    vertex(hi.raw(0), hi.raw(1), z);
    vertex(lo.raw(0), hi.raw(1), z);
    glEnd();
    glBegin(GL_LINES);
    vertex(c.raw(0), c.raw(1), lo.raw(2));
    vertex(c.raw(0), c.raw(1), hi.raw(2));
    glEnd();

    drawAlignReferenceBox();

    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
}

// A hidden reference model clears alignReferenceValid. Nothing here sets it again; only
// mouseRelease does. The box is drawn as a bottom loop and a top loop, and then one loop of eight
// corners that adds the four vertical edges (some edges are drawn twice).
void OperationManager::drawAlignReferenceBox()
{
    for (Model3D* m : alignReferenceModels) {
        if (!m->isVisible())
            alignReferenceValid = false;
    }
    if (!alignReferenceBox.empty && alignReferenceValid) {
        const Vec3& a = alignReferenceBox.min;
        const Vec3& b = alignReferenceBox.max;
        glLineWidth(2.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
        glBegin(GL_LINE_LOOP);
        vertex(a.raw(0), a.raw(1), a.raw(2));
        vertex(b.raw(0), a.raw(1), a.raw(2));
        vertex(b.raw(0), b.raw(1), a.raw(2));
        vertex(a.raw(0), b.raw(1), a.raw(2));
        glEnd();
        glBegin(GL_LINE_LOOP);
        vertex(a.raw(0), a.raw(1), b.raw(2));
        vertex(b.raw(0), a.raw(1), b.raw(2));
        vertex(b.raw(0), b.raw(1), b.raw(2));
        vertex(a.raw(0), b.raw(1), b.raw(2));
        glEnd();
        glBegin(GL_LINE_LOOP);
        vertex(b.raw(0), a.raw(1), b.raw(2));
        vertex(b.raw(0), a.raw(1), a.raw(2));
        vertex(b.raw(0), b.raw(1), a.raw(2));
        vertex(b.raw(0), b.raw(1), b.raw(2));
        vertex(a.raw(0), b.raw(1), b.raw(2));
        vertex(a.raw(0), b.raw(1), a.raw(2));
        vertex(a.raw(0), a.raw(1), a.raw(2));
        vertex(a.raw(0), a.raw(1), b.raw(2));
        glEnd();
    }
    // These states are reset whether or not the box was drawn, so the caller always continues with
    // the depth test and fill offset off.
    glDisable(GL_DEPTH_TEST);
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws only while a rubber band is active and the scene has a camera, and skips a viewport of
// zero width or height. This also keeps the divisions below from dividing by zero.
void OperationManager::drawSelectionRect()
{
    if (state != RubberBand || !scene || !scene->camera)
        return;
    const Vec4i& vp = scene->camera->viewport;
    const double w = vp.raw(2);
    const double h = vp.raw(3);
    if (w <= 0 || h <= 0)
        return;
    // Window pixels map to normalized device coordinates from -1 to 1. For a width of 800, x 200
    // gives -0.5 and x 600 gives 0.5.
    const double x0 = pressX / w * 2.0 - 1.0;
    const double y0 = pressY / h * 2.0 - 1.0;
    const double x1 = currentX / w * 2.0 - 1.0;
    const double y1 = currentY / h * 2.0 - 1.0;

    // Both matrices are pushed and set to identity, so the vertices below are taken as normalized
    // coordinates directly. Both are popped at the end.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // A translucent fill first, then a faint outline whose dash length of 0.02 is in normalized
    // units.
    glColor4f(0.3f, 0.8f, 1.0f, 0.15f);
    glBegin(GL_QUADS);
    vertex(x0, y0, 0.0);
    vertex(x1, y0, 0.0);
    vertex(x1, y1, 0.0);
    vertex(x0, y1, 0.0);
    glEnd();

    glColor4f(0.0f, 0.0f, 0.0f, 0.3f);
    const Vec3 a(x0, y0, 0.0);
    const Vec3 b(x1, y0, 0.0);
    const Vec3 c(x1, y1, 0.0);
    const Vec3 d(x0, y1, 0.0);
    drawDashedLine(a, b, 0.02);
    drawDashedLine(b, c, 0.02);
    drawDashedLine(c, d, 0.02);
    drawDashedLine(d, a, 0.02);

    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// All dashes go into a single GL_LINES batch. Each pair from dashedLineSegments becomes one line,
// and dash is in the same units as a and b.
void OperationManager::drawDashedLine(const Vec3& a, const Vec3& b, double dash)
{
    glBegin(GL_LINES);
    for (const auto& segment : dashedLineSegments(a, b, dash)) {
        vertex(segment.first.raw(0), segment.first.raw(1), segment.first.raw(2));
        vertex(segment.second.raw(0), segment.second.raw(1), segment.second.raw(2));
    }
    glEnd();
}

}  // namespace ZEL
