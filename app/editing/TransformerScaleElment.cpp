/*
 * Implements a scale handle built from one direction (a bottom edge handle, or the top handle when
 * z exceeds 0.5) or from two (a bottom corner). press stores each selected model's scale and
 * translation, plus a fixed point opposite the handle on the box bottom and the lever from it to
 * the handle. drag turns the mouse offset from the fixed point into factors as ratios to that
 * lever, and applyFactors rescales every model about the fixed point from its press state. release
 * bakes the result into a scale record, unless the press was refused for lack of size.
 */
#include <GL/glew.h>

#include "app/editing/TransformerScaleElment.h"

#include "app/editing/OperationManager.h"
#include "app/editing/TransformerInfo.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <QString>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>

namespace ZEL {

namespace {

// Sizes below this count as no size at all.
constexpr double kNoSize = 1e-7;
// No dragged dimension gets smaller than this (mm).
constexpr double kSmallestSize = 0.1;
// Floor of every factor, far above the 1e-7 at which a factor would be
// refused as zero.
constexpr double kFactorFloor = 1e-6;
// The smallest unit radius of a handle's look (mm).
constexpr double kSmallestDisc = 0.1;

}  // namespace

// One direction comes with its own colour, while the two-direction corner handle is always white.
TransformerScaleElment::TransformerScaleElment(ModelScene* scene, QObject* manager, const Vec3& d,
                                               const Vec4& color)
    : TransformerElement(scene, manager), color(color)
{
    directions.push_back(d);
    computeKind();
    elementType = Scale;
    visible = true;
}

TransformerScaleElment::TransformerScaleElment(ModelScene* scene, QObject* manager,
                                               const Vec3& d1, const Vec3& d2)
    : TransformerElement(scene, manager), color(1.0, 1.0, 1.0, 1.0)
{
    directions.push_back(d1);
    directions.push_back(d2);
    computeKind();
    elementType = Scale;
    visible = true;
}

TransformerScaleElment::~TransformerScaleElment() = default;

void TransformerScaleElment::computeKind()
{
    // A single direction gives 8 for the top, 0 or 1 for +X or -X, and 2 or 3 for +Y or -Y. A pair
    // starts at 4 and adds 1 for a non-positive x direction and 2 for any other non-positive one,
    // so (-1,0,0) with (0,1,0) gives 5.
    if (directions.size() == 1) {
        const Vec3& d = directions.front();
        if (d.raw(2) > 0.5)
            kind = 8;
        else if (dominantAxis(d) != 0)
            kind = 2 + (d.raw(1) < 0 ? 1 : 0);
        else
            kind = d.raw(0) < 0 ? 1 : 0;
        return;
    }
    kind = 4;
    for (const Vec3& d : directions) {
        const int a = dominantAxis(d);
        if (!(d.raw(a) > 0))
            kind += a == 0 ? 1 : 2;
    }
}

void TransformerScaleElment::center(Vec3& out)
{
    const Vec3 c = (boxMin + boxMax) / 2.0;
    const Vec3 h = (boxMax - boxMin) / 2.0;
    if (directions.empty()) {
        out = Vec3();
        return;
    }
    if (isTopHandle()) {
        out = Vec3(c.raw(0), c.raw(1), boxMax.raw(2));
        return;
    }
    out = c;
    // Each direction moves the point out by half the box along it, then z drops to the bottom: for
    // a box of 0..10, (1,0,0) gives (10,5,0), and the pair (1,0,0),(0,-1,0) gives (10,0,0).
    for (const Vec3& d : directions)
        out += product(d, h);
    out.raw(2) = boxMin.raw(2);
}

void TransformerScaleElment::press(int x, int y, bool controlOnly)
{
    TransformerElement::press(x, y, controlOnly);
    // Factors start at 1, so a release without any drag bakes no change.
    factors = Vec3(1.0, 1.0, 1.0);

    models = scene ? scene->getModels(true) : QList<Model3D*>();
    startScales.clear();
    startTranslations.clear();
    for (Model3D* m : models) {
        startScales.push_back(m->scale);
        startTranslations.push_back(m->translation);
    }

    const Vec3 c = (boxMin + boxMax) / 2.0;
    const Vec3 h = (boxMax - boxMin) / 2.0;
    Vec3 anchor;
    center(anchor);
    if (isTopHandle()) {
        fixedPoint = anchor;
    } else {
        // The fixed point mirrors the anchor through the centre: for a box of 0..10 with (1,0,0)
        // it is (0,5,0), giving a lever of (10,0,0). For the top handle it becomes the bottom
        // centre, once z is set below.
        fixedPoint = c;
        for (const Vec3& d : directions)
            fixedPoint -= product(d, h);
    }
    fixedPoint.raw(2) = boxMin.raw(2);
    lever = anchor - fixedPoint;

    // Factors are ratios to the lever: without size along a divided axis
    // there is nothing to scale, and dividing would bake infinities or NaN
    // into the meshes.
    refused = false;
    if (directions.size() == 1) {
        const double size = std::fabs(lever.raw(dominantAxis(directions.front())));
        refused = !(size > kNoSize);
        // The floor keeps the dragged size at 0.1 mm or more: a lever of length 10 gives 0.01. A
        // refused press leaves the floor at 1.
        minFactor = refused ? 1.0 : kSmallestSize / norm(lever);
    } else {
        refused = !(std::fabs(lever.raw(0)) > kNoSize && std::fabs(lever.raw(1)) > kNoSize);
        // The smallest dimension (x over y, then x/y over z on a tie) limits
        // the factor; a dimension without size stays without size whatever
        // the factor, so it sets no limit.
        const Vec3 e = boxMax - boxMin;
        double smallest = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double s = std::fabs(e.raw(i));
            if (s > kNoSize && (smallest == 0.0 || s < smallest))
                smallest = s;
        }
        minFactor = smallest > 0.0 ? kSmallestSize / smallest : 1.0;
    }
    minFactor = std::max(minFactor, kFactorFloor);

    // A step of zero would make every size a band of its own.
    dragSnaps = adsorbEnabled && adsorbStep > 1e-7;
    dragStep = adsorbStep;
    // Each dragged axis records its index, and its step count is seeded from the lever length in
    // steps; counts stay zero when the step is too small to snap.
    if (adsorbEnabled) {
        stepCounts = Vec3i(0, 0, 0);
        stepAxes.clear();
        for (const Vec3& d : directions) {
            const int a = dominantAxis(d);
            stepAxes.push_back(a);
            if (dragSnaps)
                stepCounts.raw(a) = wholeSteps(lever.raw(a), dragStep);
        }
    }
}

bool TransformerScaleElment::dragPoint(int x, int y, Vec3& out) const
{
    if (!isTopHandle())
        return mousePoint(x, y, fixedPoint, Vec3(0.0, 0.0, 1.0), out);
    // The top handle moves on the vertical line through the fixed point,
    // read on the vertical plane that faces the camera.
    Vec3 n = scene->camera->viewDirection();
    // Flattening the view direction to horizontal gives the vertical plane that faces the camera.
    n.raw(2) = 0.0;
    Vec3 p;
    if (!mousePoint(x, y, fixedPoint, n, p))
        return false;
    out = Vec3(fixedPoint.raw(0), fixedPoint.raw(1), p.raw(2));
    return true;
}

void TransformerScaleElment::drag(int x, int y)
{
    // A refused press never touches the models, and neither does a drag without hover.
    if (!hovered || refused || !scene || !scene->camera)
        return;
    Vec3 m;
    if (!dragPoint(x, y, m))
        return;  // the ray misses the drag plane: this step is skipped
    Vec3 d = m - fixedPoint;
    const double step = dragStep;
    bool changed = true;

    if (directions.size() == 1) {
        const Vec3 dir = isTopHandle() ? Vec3(0.0, 0.0, 1.0) : directions.front();
        const int t = dominantAxis(dir);
        // With snapping on, snapToSteps works on the offset along t, and its result decides
        // whether the factors and models are updated at all.
        if (snapping())
            changed = snapToSteps(d.raw(t), stepCounts.raw(t), step);
        if (changed) {
            // The factor is the offset over the lever along the direction: a lever of 10 and a
            // mouse 15 out give 1.5. The negated test also sends NaN to minFactor.
            double v = dot(d, dir) / dot(lever, dir);
            if (!(v >= minFactor))
                v = minFactor;
            factors = Vec3(1.0, 1.0, 1.0);
            factors.raw(t) = v;
        }
    } else {
        const double rx = d.raw(0) / lever.raw(0);
        const double ry = d.raw(1) / lever.raw(1);
        // The smaller of the two ratios is taken and applied to all three axes, so a corner drag
        // always scales uniformly.
        const int i = rx > ry ? 1 : 0;
        double ratio = i == 1 ? ry : rx;
        if (snapping()) {
            changed = snapToSteps(d.raw(i), stepCounts.raw(i), step);
            if (changed) {
                ratio = d.raw(i) / lever.raw(i);
                const int j = 1 - i;
                // The other axis's count is re-derived from the snapped ratio, so later steps
                // compare against the same size.
                stepCounts.raw(j) = wholeSteps(lever.raw(j) * ratio, step);
            }
        }
        if (changed) {
            // Below minFactor, including NaN, the floor is used instead.
            const double r = ratio >= minFactor ? ratio : minFactor;
            factors = Vec3(r, r, r);
        }
    }

    if (changed)
        applyFactors();
    TransformerElement::drag(x, y);
}

void TransformerScaleElment::applyFactors()
{
    const int n = models.size();
    for (int k = 0; k < n; ++k) {
        Model3D* m = models.at(k);
        // Scale and position come from each model's press state, not its current one, and
        // positions scale about the fixed point, which therefore stays still: a model 4 from it
        // with factor 1.5 ends 6 away.
        m->scale = product(startScales[k], factors);
        m->moveTo(fixedPoint + product(startTranslations[k] - fixedPoint, factors));
        m->computeBoundingBox();
    }
    OperationManager* manager = operationManager();
    // Called before the size is read from boxMin and boxMax for the signal.
    if (manager)
        manager->updateTransformerElements();
    const Vec3 size = boxMax - boxMin;
    emitValueChanged(Scale, kind, size, factors);
}

std::shared_ptr<OperationInfo> TransformerScaleElment::release()
{
    TransformerElement::release();
    if (refused) {
        // Nothing was changed, so there is nothing to undo.
        refused = false;
        return {};
    }
    // Each model is baked and added, and the record keeps the fixed point as its centre along with
    // the factors.
    auto record = std::make_shared<TransformerInfo>(scene);
    for (Model3D* m : models) {
        m->bakeTransform();
        m->computeBoundingBox();
        record->addModel(m);
    }
    record->setKind(TransformerInfo::KindScale);
    record->center = fixedPoint;
    record->scaleVector = factors;
    return record;
}

void TransformerScaleElment::draw(bool onlyWhenHovered)
{
    if (onlyWhenHovered && !hovered)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    Vec3 a;
    center(a);
    glPushMatrix();
    glTranslated(a.raw(0), a.raw(1), a.raw(2));
    // A 2r black sphere goes first and the 1.6r coloured one (red when hovered) over it, which
    // leaves a dark rim since depth testing is off.
    const double r = discRadius();
    if (glutReady()) {
        glColor4d(0.0, 0.0, 0.0, 1.0);
        glutSolidSphere(2.0 * r, 10, 10);
        if (hovered)
            glColor3d(1.0, 0.0, 0.0);
        else
            glColor4d(color.raw(0), color.raw(1), color.raw(2), color.raw(3));
        glutSolidSphere(1.6 * r, 10, 10);
    }
    glPopMatrix();
    if (hovered)
        drawLabels();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

double TransformerScaleElment::discRadius()
{
    Vec3 a;
    center(a);
    // The radius is 0.16 of the handle size at the anchor, 80% of that for side handles, and never
    // under 0.1 mm.
    double r = 0.16 * handleSize(a);
    if (isSideHandle())
        r *= 0.8;
    return std::max(r, kSmallestDisc);
}

void TransformerScaleElment::drawLabels()
{
    if (!scene || !scene->camera)
        return;
    const Camera& cam = *scene->camera;
    const Vec3 c = (boxMin + boxMax) / 2.0;
    const Vec3 h = (boxMax - boxMin) / 2.0;
    const Vec3 view = cam.viewDirection();

    // A side handle measures from the end of its edge nearer the viewer.
    Vec3 s;
    center(s);
    if (isSideHandle()) {
        const Vec3& d = directions.front();
        Vec3 b(d.raw(1), -d.raw(0), 0.0);
        b.normalize();
        // b runs horizontally across d, and t is the half box extent along it, giving the two ends
        // of the edge. The end with the smaller projected depth is used.
        const double t = std::fabs(dot(b, h));
        const Vec3 plus = s + b * t;
        const Vec3 minus = s - b * t;
        s = cam.project(plus).raw(2) < cam.project(minus).raw(2) ? plus : minus;
    }

    glColor4d(0.0, 0.0, 0.0, 1.0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);

    for (const Vec3& dir : directions) {
        const bool top = isTopHandle();
        const Vec3 p0 = s;
        // p1 is the far end of the measured span: the box bottom for the top handle, otherwise
        // across the whole box extent against dir.
        const Vec3 p1 = top ? Vec3(s.raw(0), s.raw(1), boxMin.raw(2))
                            : s - dir * (2.0 * std::fabs(dot(h, dir)));
        Vec3 v(dir.raw(1), -dir.raw(0), 0.0);
        Vec3 w(0.0, 0.0, 1.0);
        // A vertical dir has no horizontal perpendicular, so the offset and the label's reference
        // come from the flattened view instead. Otherwise v is turned to point away from the box
        // centre.
        if (v.length() < 1e-6) {
            v = Vec3(view.raw(1), -view.raw(0), 0.0);
            v.normalize();
            w = Vec3(view.raw(0), view.raw(1), 0.0);
            w.normalize();
        } else {
            v.normalize();
            if (dot(s - c, v) < 0)
                v = -v;
        }
        // The offset e is 0.06 of the view depth at the middle of the span, so it scales with how
        // far away the span is drawn.
        const double e = 3.0 * (0.02 * viewDepth((p0 + p1) / 2.0));

        glBegin(GL_LINES);
        // This is the dimension line at e/2 plus two extension lines from p0 and p1 out to e.
        const Vec3 pts[6] = {p0 + v * (e / 2), p1 + v * (e / 2), p0, p0 + v * e, p1, p1 + v * e};
        for (const Vec3& p : pts)
            glVertex3d(p.raw(0), p.raw(1), p.raw(2));
        glEnd();

        Vec3 normal = cross(p0 - p1, v);
        normal.normalize();
        Vec3 along = p0 - p1;
        along.normalize();
        Vec3 head0[3];
        Vec3 head1[3];
        // One arrow head goes at each end of the dimension line, facing along and against the
        // span.
        arrowTriangle(p0 + v * (e / 2), along, normal, head0, 0.0, true);
        arrowTriangle(p1 + v * (e / 2), -along, normal, head1, 0.0, true);
        glBegin(GL_TRIANGLES);
        for (const Vec3& p : head0)
            glVertex3d(p.raw(0), p.raw(1), p.raw(2));
        for (const Vec3& p : head1)
            glVertex3d(p.raw(0), p.raw(1), p.raw(2));
        glEnd();

        static const char* const letters[3] = {"x:", "y:", "z:"};
        // The letter follows the span's dominant axis and the length has two decimals; the width
        // estimate allows 8 units per character, less one character.
        const QString text = QLatin1String(letters[dominantAxis(p1 - p0)])
                             + QString::number(norm(p1 - p0), 'f', 2) + QStringLiteral(" ");
        const double width = (text.size() - 1) * 8.0;
        const double height = 8.0;
        // The label's side follows the turn from v to the span, measured against w.
        const bool rightSide = dot(cross(v, p1 - p0), w) > 0;
        const Vec3 at = labelPosition(p0 + v * (e / 4), p1 + v * (e / 4), width, height, rightSide);
        drawTextAt(at, text);
    }

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

}  // namespace ZEL
