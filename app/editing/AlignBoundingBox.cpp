// Plane snapping of model drags: the search for the nearest box plane and
// the translucent guide drawn for it.

#include <GL/glew.h>

#include "app/editing/AlignBoundingBox.h"

#include "app/editing/GlVertex.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"

#include <cmath>

namespace ZEL {

namespace {

// Sentinel for no snap: snapToPlane and resetSnap store it, and draw shows nothing while snapPoint
// lies within 1e-7 of it.
const Vec3 kNoSnapPoint(10000.0, 0.0, 0.0);

// The point whose coordinate on axis is c and whose other two coordinates
// (in increasing axis order) are u and v.
Vec3 planePoint(int axis, double c, double u, double v)
{
    // Any axis but 0 or 1 counts as Z; for example planePoint(1, 5, 2, 3) gives (2, 5, 3).
    switch (axis) {
    case 0:
        return Vec3(c, u, v);
    case 1:
        return Vec3(u, c, v);
    default:
        return Vec3(u, v, c);
    }
}

}  // namespace

AlignBoundingBox::AlignBoundingBox(ModelScene* scene, QObject* parent)
    : QObject(parent), scene(scene)
{
}

// Unions the non-empty boxes of the models getModels(true) returns; with a null scene or no such
// model the default box comes back unchanged.
AABB AlignBoundingBox::selectionBox() const
{
    AABB box;
    if (!scene)
        return box;
    for (Model3D* m : scene->getModels(true)) {
        const AABB b = m->boundingBox();
        if (!b.empty)
            box.extend(b);
    }
    return box;
}

// For a box from (0, 0, 0) to (4, 2, 6) this gives (4, 2, 6), (0, 0, 0), (2, 1, 3); snapToPlane
// keeps the first of equally near points, so the order matters.
QList<Vec3> AlignBoundingBox::keyPoints(const AABB& box)
{
    if (box.empty)
        return {};
    return {box.max, box.min, (box.min + box.max) * 0.5};
}

// The comparison is exact, so any other spelling, lower case included, searches nothing.
int AlignBoundingBox::planeAxis() const
{
    if (planeName == QLatin1String("XY"))
        return 2;
    if (planeName == QLatin1String("YZ"))
        return 0;
    if (planeName == QLatin1String("XZ"))
        return 1;
    return -1;
}

// Signed so the correction points the right way: with "XY", p.z = 5.5 and q.z = 4 give 1.5 and set
// axis to 2.
double AlignBoundingBox::planeDistance(const Vec3& p, const Vec3& q, int& axis) const
{
    const int a = planeAxis();
    if (a < 0)
        return kNoPlane;
    const double d = p.raw(a) - q.raw(a);
    if (std::fabs(d) < kNoPlane) {
        axis = a;
        return d;
    }
    return kNoPlane;
}

// Clears only snapPoint; the sentinel check in draw is enough to hide the guide.
void AlignBoundingBox::resetSnap()
{
    snapPoint = kNoSnapPoint;
}

bool AlignBoundingBox::snapToPlane(Vec3& correction)
{
    snapPoint = kNoSnapPoint;
    snapAxis = -1;
    // 9999 lies above kNoPlane, so even a 999 answer replaces it; that leaves snapAxis at -1 and
    // best at 999, which the final test rejects.
    double best = 9999.0;
    Vec3 bestPoint;

    const QList<Vec3> own = keyPoints(selectionBox());
    if (own.isEmpty())
        return false;

    const Vec3 origin;
    for (const Vec3& p : own) {
        int axis = -1;
        const double d = planeDistance(p, origin, axis);
        // Strictly smaller, so on a tie the earlier key point wins, and the origin plane wins over
        // other models.
        if (std::fabs(d) < std::fabs(best)) {
            best = d;
            bestPoint = origin;
            snapAxis = axis;
            if (d <= kSnapDistance)
                targetIsModel = false;
            targetBox.empty = true;
        }
    }

    // Three selection key points are tried against three key points of every unselected model; a
    // model with an empty box adds none.
    const QList<Model3D*> others = scene ? scene->getUnselectedModels() : QList<Model3D*>();
    for (const Vec3& p : own) {
        for (Model3D* m : others) {
            const AABB box = m->boundingBox();
            for (const Vec3& q : keyPoints(box)) {
                int axis = -1;
                const double d = planeDistance(p, q, axis);
                if (std::fabs(d) < std::fabs(best)) {
                    if (d <= kSnapDistance)
                        targetIsModel = true;
                    best = d;
                    bestPoint = q;
                    snapAxis = axis;
                    targetBox = box;
                    targetBox.empty = true;
                }
            }
        }
    }

    const double distance = std::fabs(best);
    // Exactly 0 means the planes already coincide, so there is no snap. With "XY", if the nearest
    // pair is a selection minimum z of 10.5 and another model's maximum z of 9, best is 1.5 and
    // correction becomes (0, 0, -1.5).
    if (distance > 0.0 && distance <= kSnapDistance && snapAxis >= 0) {
        snapPoint = bestPoint;
        targetBox.empty = false;
        correction = Vec3();
        correction.raw(snapAxis) = -best;
        return true;
    }
    return false;
}

void AlignBoundingBox::draw()
{
    glEnable(GL_BLEND);
    if (mode == SnapOff)
        return;
    if ((snapPoint - kNoSnapPoint).length() < 1e-7 || planeName.isEmpty() || targetBox.empty
        || snapAxis < 0 || snapAxis > 2)
        return;

    const int a = snapAxis;
    const double c = snapPoint.raw(a);
    // The other two axes in increasing order, as planePoint expects: axis 0 gives 1 and 2, axis 1
    // gives 0 and 2, axis 2 gives 0 and 1.
    const int u = a == 0 ? 1 : 0;
    const int v = a == 2 ? 1 : 2;

    AABB selected = selectionBox();
    if (selected.empty)
        return;
    const Vec3 grow(0.8, 0.8, 0.8);
    const Vec3 sMin = selected.min - grow;
    const Vec3 sMax = selected.max + grow;
    const Vec3 tMin = targetBox.min - grow;
    const Vec3 tMax = targetBox.max + grow;

    // Corners of a 200 by 200 square on the snapped plane, centred where the other two coordinates
    // are 0.
    const Vec3 g = planePoint(a, c, -100.0, 100.0);
    const Vec3 h = planePoint(a, c, 100.0, 100.0);
    const Vec3 l = planePoint(a, c, 100.0, -100.0);
    const Vec3 m = planePoint(a, c, -100.0, -100.0);
    // Corners come in loop order, so they serve both as a GL quad and as a closed outline.
    auto rectangle = [&](const Vec3& lo, const Vec3& hi) {
        return QList<Vec3>{planePoint(a, c, lo.raw(u), hi.raw(v)),
                           planePoint(a, c, hi.raw(u), hi.raw(v)),
                           planePoint(a, c, hi.raw(u), lo.raw(v)),
                           planePoint(a, c, lo.raw(u), lo.raw(v))};
    };
    const QList<Vec3> selectionRect = rectangle(sMin, sMax);
    const QList<Vec3> targetRect = rectangle(tMin, tMax);

    glEnable(GL_MULTISAMPLE);
    glClearStencil(0);
    glEnable(GL_STENCIL_TEST);
    // Fragments of the rectangles drawn next raise the stencil value, and the later GL_EQUAL 0
    // test keeps the square's fill off those pixels.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);

    if (targetIsModel) {
        // Tint by snap axis: red for X, green for Y, blue for Z, at alpha 0.3.
        const float colours[3][4] = {
            {1.0f, 0.0f, 0.0f, 0.3f}, {0.0f, 1.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 1.0f, 0.3f}};
        glColor4fv(colours[a]);
        glBegin(GL_QUADS);
        for (const Vec3& p : selectionRect)
            glVertex(p);
        for (const Vec3& p : targetRect)
            glVertex(p);
        glEnd();
    }

    glDisable(GL_STENCIL_TEST);
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_LIGHTING);
    glColor4f(0.3f, 0.8f, 1.0f, 0.1f);
    glBegin(GL_QUADS);
    glVertex(g);
    glVertex(h);
    glVertex(l);
    glVertex(m);
    glEnd();
    glDisable(GL_STENCIL_TEST);

    glColor4f(0.3f, 0.8f, 1.0f, 0.8f);
    glBegin(GL_LINE_STRIP);
    glVertex(h);
    glVertex(l);
    glVertex(m);
    glVertex(g);
    glEnd();

    glColor4f(0.3f, 0.8f, 1.0f, 1.0f);
    glLineWidth(2.0f);
    auto outline = [](const QList<Vec3>& corners) {
        glBegin(GL_LINE_STRIP);
        for (const Vec3& p : corners)
            glVertex(p);
        glVertex(corners.first());
        glEnd();
    };
    outline(selectionRect);
    if (targetIsModel)
        outline(targetRect);

    glEnable(GL_LIGHTING);
}

}  // namespace ZEL
