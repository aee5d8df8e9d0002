/*
 * Implements the X and Y move arrows. Press records the arrow's anchor, the box's bottom centre
 * and each selected model's translation. Each drag step meets the pick ray with a drag plane
 * through the anchor, projects the offset onto the arrow's axis, snaps it, and moves the models
 * from their recorded starts. Release turns the last offset into a move record and shifts the
 * label's start point by it. The type code, mode, guide plane and label prefix come from a
 * two-entry table indexed by axisIndex, so axisIndex must be 0 or 1.
 */
#include <GL/glew.h>

#include "app/editing/TransformerAxisMoveElement.h"

#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <QString>

#include <cmath>

namespace ZEL {

namespace {

// What differs between the X arrow (index 0) and the Y arrow (index 1).
struct ArrowAxis {
    int type;
    int mode;
    // The plane family across the arrow, for the snap guide.
    const char* alignPlane;
    const char* label;
};

// Indexed by axisIndex; entry 0 is the X arrow and entry 1 is the Y arrow.
const ArrowAxis kArrowAxes[2] = {
    {TransformerElement::MoveX, 0, "YZ", "X:"},
    {TransformerElement::MoveY, 1, "XZ", "Y:"},
};

}  // namespace

TransformerAxisMoveElement::TransformerAxisMoveElement(ModelScene* scene, QObject* manager,
                                                       const Vec3& axis, int axisIndex)
    : TransformerElement(scene, manager), axis(axis), axisIndex(axisIndex)
{
    elementType = kArrowAxes[axisIndex].type;
    mode = kArrowAxes[axisIndex].mode;
}

TransformerAxisMoveElement::~TransformerAxisMoveElement() = default;

void TransformerAxisMoveElement::center(Vec3& out)
{
    const int i = axisIndex;
    // Example: a box from x 0 to 100 with the arrow on the + side puts the anchor at x = 100 + 10
    // + 5 = 115. The other coordinates come from the box centre, and z is dropped to the box
    // bottom.
    const double length = boxMax.raw(i) - boxMin.raw(i);
    out = (boxMin + boxMax) / 2.0;
    out.raw(i) = onPositiveSide() ? boxMax.raw(i) + 0.1 * length + 5.0
                                  : boxMin.raw(i) - 0.1 * length - 5.0;
    out.raw(2) = boxMin.raw(2);
}

void TransformerAxisMoveElement::press(int x, int y, bool controlOnly)
{
    TransformerElement::press(x, y, controlOnly);
    // A zero offset keeps drawDistance silent until the first drag step moves something.
    moveVector = Vec3();
    // Offsets are measured from this anchor, and the drag plane passes through it.
    center(startPoint);
    const Vec3 c = (boxMin + boxMax) / 2.0;
    // The fixed end of the drawn distance: the box's bottom centre at press.
    labelStart = Vec3(c.raw(0), c.raw(1), boxMin.raw(2));
    captureSelection(models, startTranslations);
    // Starts snapping in the band of 0 to 1 steps.
    stepCount = 0;
}

bool TransformerAxisMoveElement::dragPoint(int x, int y, Vec3& out) const
{
    const Vec3 view = scene->camera->viewDirection();
    // The squared sine between the view and the axis is under 0.001. Returning the anchor itself
    // gives an offset of 0.
    if (sqrnorm(cross(view, unitVector(axisIndex))) < 0.001) {
        // Looking along the arrow: the mouse cannot say how far to go.
        out = startPoint;
        return true;
    }
    // Uses the horizontal plane through the anchor. When the view is nearly level, it uses the
    // vertical plane whose normal is the view's horizontal part.
    Vec3 n(0.0, 0.0, 1.0);
    if (std::fabs(dot(view, n)) < 0.001) {
        n = Vec3(view.raw(0), view.raw(1), 0.0);
        n.normalize();
    }
    return mousePoint(x, y, startPoint, n, out);
}

void TransformerAxisMoveElement::drag(int x, int y)
{
    if (!scene || !scene->camera)
        return;
    Vec3 d;
    if (!dragPoint(x, y, d))
        return;  // the ray misses the drag plane: this step is skipped
    const Vec3 a = unitVector(axisIndex);
    // Keeps only motion along the arrow. Example: anchor (115, 50, 0) and hit (130, 60, 0) on the
    // X arrow give t = 15.
    double t = dot(d - startPoint, a);
    // With step 10 and stepCount 0, t = 15 leaves the band [0, 10), so stepCount becomes 1, t
    // becomes 10 and changed is true. A later t = 17 stays in [10, 20), so t is again 10 and the
    // models are not moved again.
    const bool changed = snapDistance(t, stepCount, adsorbEnabled, adsorbStep);
    refreshAlignGuide(QString::fromLatin1(kArrowAxes[axisIndex].alignPlane));
    moveVector = a * t;
    if (changed)
        moveModels(models, startTranslations, moveVector);
    // The axis code is a bit set: 1 X, 2 Y.
    emitValueChanged(kArrowAxes[axisIndex].type, 1 << axisIndex, moveVector, Vec3(1.0, 1.0, 1.0));
    TransformerElement::drag(x, y);
}

std::shared_ptr<OperationInfo> TransformerAxisMoveElement::release()
{
    TransformerElement::release();
    std::shared_ptr<OperationInfo> record = moveRecord(models, moveVector);
    // Keeps the label's start with the moved selection until the next press recomputes it.
    labelStart += moveVector;
    // A zero vector hides the distance again.
    moveVector = Vec3();
    return record;
}

void TransformerAxisMoveElement::draw(bool onlyWhenHovered)
{
    // The distance is drawn only while the arrow is hovered.
    drawMoveArrow(onlyWhenHovered, axisIndex, [this] { drawDistance(); });
}

void TransformerAxisMoveElement::drawDistance()
{
    if (norm(moveVector) <= 1e-7)
        return;
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glColor4d(0.0, 0.0, 0.0, 1.0);
    glLineWidth(1.5f);

    // The ticks of the distance run across the axis.
    const Vec3 across = unitVector(1 - axisIndex);
    const Vec3 c = (boxMin + boxMax) / 2.0;
    const Vec3 s = labelStart;
    const Vec3 e(c.raw(0), c.raw(1), boxMin.raw(2));
    // The ticks scale with depth, so they keep a constant size on screen.
    const Vec3 tickS = across * (0.75 * handleSize(s));
    const Vec3 tickE = across * (0.75 * handleSize(e));
    glBegin(GL_LINES);
    vertexAt(s + tickS);
    vertexAt(s - tickS);
    vertexAt(s);
    vertexAt(e);
    vertexAt(e + tickE);
    vertexAt(e - tickE);
    glEnd();

    // Only this component is set by drag, so its sign picks the arrowhead's direction.
    const double moved = moveVector.raw(axisIndex);
    Vec3 head[3];
    arrowTriangle(e, unitVector(axisIndex) * (moved > 0 ? 1.0 : -1.0), Vec3(0.0, 0.0, 1.0), head,
                  0.0, true);
    glBegin(GL_TRIANGLES);
    for (const Vec3& p : head)
        vertexAt(p);
    glEnd();

    const QString text =
        QString::fromLatin1(kArrowAxes[axisIndex].label) + QString::number(moved, 'f', 2);
    // Nine pixels per character less half a character. Example: "X:12.50" has 7 characters and
    // gives 58.5 pixels.
    const double width = (text.size() - 0.5) * 9.0;
    const Vec3 o = across * (0.75 * handleSize((s + e) / 2.0));
    // The segment's direction flips with the sign of moved. Flipping rightSide with it keeps the
    // label on the same side of the axis.
    drawTextAt(labelPosition(s + o, e + o, width, 9.0, moved < 0), text);
}

}  // namespace ZEL
