/*
 * Implements the vertical move arrow. press captures the selection and its start translations, and
 * takes the arrow position as startPoint. Each drag reads the mouse on the plane through that
 * point facing the camera, and moves the models by the Z part of the offset from their press
 * positions. release returns the move record, and drawHeight dimensions the box's nearest bottom
 * corner above the bed.
 */
#include <GL/glew.h>

#include "app/editing/TransformerMoveUpElement.h"

#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <QString>

#include <cmath>

namespace ZEL {

TransformerMoveUpElement::TransformerMoveUpElement(ModelScene* scene, QObject* manager, Vec3 axis)
    : TransformerElement(scene, manager), axis(axis)
{
    elementType = MoveUp;
    mode = 5;
}

TransformerMoveUpElement::~TransformerMoveUpElement() = default;

void TransformerMoveUpElement::center(Vec3& out)
{
    // The arrow sits 10% of the box height plus 5 beyond the top, or beyond the bottom when the
    // axis z is not above 0.5: for a box from z 0 to 20 with an upward axis, z = 20 + 2 + 5 = 27.
    const Vec3 c = (boxMin + boxMax) / 2.0;
    const double height = boxMax.raw(2) - boxMin.raw(2);
    const double z = axis.raw(2) > 0.5 ? boxMax.raw(2) + 0.1 * height + 5.0
                                       : boxMin.raw(2) - 0.1 * height - 5.0;
    out = Vec3(c.raw(0), c.raw(1), z);
}

void TransformerMoveUpElement::press(int x, int y, bool controlOnly)
{
    // Reset here so that a press with no drag releases a zero move.
    moveVector = Vec3();
    center(startPoint);
    captureSelection(models, startTranslations);
    stepCount = 0;
    TransformerElement::press(x, y, controlOnly);
}

void TransformerMoveUpElement::drag(int x, int y)
{
    if (!scene || !scene->camera)
        return;
    Vec3 d;
    if (!mousePoint(x, y, startPoint, scene->camera->viewDirection(), d))
        return;  // the ray misses the drag plane: this step is skipped
    const Vec3 a(0.0, 0.0, 1.0);
    // Only the Z part of the offset counts, so sideways mouse motion on the camera-facing plane
    // moves nothing.
    double t = dot(d - startPoint, a);
    const bool changed = snapDistance(t, stepCount, adsorbEnabled, adsorbStep);
    moveVector = a * t;
    // Models are placed at their press translations plus moveVector, so each step sets the total
    // offset rather than adding to it.
    if (changed)
        moveModels(models, startTranslations, moveVector);
    refreshAlignGuide(QStringLiteral("XY"));
    emitValueChanged(MoveUp, 4, moveVector, Vec3(1.0, 1.0, 1.0));
    TransformerElement::drag(x, y);
}

std::shared_ptr<OperationInfo> TransformerMoveUpElement::release()
{
    TransformerElement::release();
    return moveRecord(models, moveVector);
}

void TransformerMoveUpElement::draw(bool onlyWhenHovered)
{
    drawMoveArrow(onlyWhenHovered, 2, [this] { drawHeight(); });
}

void TransformerMoveUpElement::drawHeight()
{
    if (!scene || !scene->camera)
        return;
    const Camera& cam = *scene->camera;
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glColor4d(0.0, 0.0, 0.0, 1.0);
    glLineWidth(1.5f);

    Vec3 a;
    center(a);
    // r is the world direction of one pixel to the right on screen at the arrow, found by
    // projecting, shifting and unprojecting.
    Vec3 r = cam.unproject(cam.project(a) + Vec3(1.0, 0.0, 0.0)) - a;
    r.normalize();

    // The bottom corner nearest the viewer (the top one when the whole box
    // is under the bed).
    const Vec3 c = (boxMin + boxMax) / 2.0;
    const double z = boxMax.raw(2) < 0 ? boxMax.raw(2) : boxMin.raw(2);
    const Vec3 corners[4] = {
        Vec3(boxMin.raw(0), boxMin.raw(1), z),
        Vec3(boxMin.raw(0), boxMax.raw(1), z),
        Vec3(boxMax.raw(0), boxMax.raw(1), z),
        Vec3(boxMax.raw(0), boxMin.raw(1), z),
    };
    int nearest = 0;
    // The corner with the smallest projected depth is taken as the nearest.
    double nearestDepth = cam.project(corners[0]).raw(2);
    for (int i = 1; i < 4; ++i) {
        const double depth = cam.project(corners[i]).raw(2);
        if (depth < nearestDepth) {
            nearest = i;
            nearestDepth = depth;
        }
    }
    const Vec3 corner = corners[nearest];

    // Turn the screen-right direction away from the box.
    const double sx = corner.raw(0) > c.raw(0) ? 1.0 : -1.0;
    const double sy = corner.raw(1) > c.raw(1) ? 1.0 : -1.0;
    const double ax = r.raw(0) * sx;
    const double ay = r.raw(1) * sy;
    // Of r's two horizontal parts, the larger one decides, and r is flipped when it points back
    // from the corner towards the box centre.
    const double outward = std::fabs(ax) >= std::fabs(ay) ? ax : ay;
    const bool kept = outward > 0;
    if (!kept)
        r = -r;

    // foot is the corner dropped onto the bed (z 0). Extension lines run from foot and corner
    // along r, and the dimension line joins their midpoints with a head at the corner end.
    const Vec3 foot(corner.raw(0), corner.raw(1), 0.0);
    const Vec3 p1 = foot + r * (1.5 * handleSize(foot));
    const Vec3 p2 = corner + r * (1.5 * handleSize(corner));
    const Vec3 m1 = (foot + p1) / 2.0;
    const Vec3 m2 = (corner + p2) / 2.0;

    glBegin(GL_LINES);
    vertexAt(foot);
    vertexAt(p1);
    vertexAt(corner);
    vertexAt(p2);
    vertexAt(m1);
    vertexAt(m2);
    glEnd();

    Vec3 along = m2 - m1;
    along.normalize();
    Vec3 normal = cross(r, m2 - m1);
    normal.normalize();
    Vec3 head[3];
    arrowTriangle(m2, along, normal, head, 0.0, true);
    glBegin(GL_TRIANGLES);
    for (const Vec3& p : head)
        vertexAt(p);
    glEnd();

    const QString text = QStringLiteral("Z:") + QString::number(corner.raw(2), 'f', 2);
    const double width = (text.size() - 0.5) * 9.0;
    // Below the bed the dimension runs downward, so the label changes side.
    bool rightSide = kept;
    if (corner.raw(2) < 0)
        rightSide = !rightSide;
    drawTextAt(labelPosition(p1, p2, width, 9.0, rightSide), text);
}

}  // namespace ZEL
