/*
 * Implements a rotate handle for one axis. center places the grip near a bottom corner of the box,
 * and ringCenter and outwardPair derive the ring plane and the grip's quadrant from it; hitTest,
 * draw and drag all build on these. press fixes the pivot and a reference direction in the ring
 * plane. Each drag turns the selected models by the change in the snapped dial angle, and release
 * bakes the meshes into a rotate record. The dial drawn while hovered uses the same reference
 * direction, so its zero lies at the press point.
 */
#include <GL/glew.h>

#include "app/editing/TransformerRotateElement.h"

#include "app/editing/BitmapText.h"
#include "app/editing/GlVertex.h"
#include "app/editing/TransformerInfo.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <QByteArray>
#include <QString>

#include <cmath>

namespace ZEL {

namespace {

constexpr double kDegree = M_PI / 180.0;

double sgn(double t)
{
    // Zero counts as negative, so a grip on the centre line opens towards the minus side.
    return t > 0 ? 1.0 : -1.0;
}

void line(const Vec3& a, const Vec3& b)
{
    glVertex(a);
    glVertex(b);
}

}  // namespace

TransformerRotateElement::TransformerRotateElement(ModelScene* scene, QObject* manager,
                                                   const Vec3& axis)
    : TransformerElement(scene, manager), axis(axis)
{
    elementType = Rotate;
}

TransformerRotateElement::~TransformerRotateElement() = default;

void TransformerRotateElement::center(Vec3& out)
{
    const Vec3 c = boxCenter();
    const double z = boxMin.raw(2);
    const Vec3 corners[4] = {
        Vec3(boxMin.raw(0), boxMin.raw(1), z),
        Vec3(boxMin.raw(0), boxMax.raw(1), z),
        Vec3(boxMax.raw(0), boxMax.raw(1), z),
        Vec3(boxMax.raw(0), boxMin.raw(1), z),
    };
    // Without a camera the view is taken as +Z. The corner chosen is the one lying furthest along
    // the view direction.
    const Vec3 view = scene && scene->camera ? scene->camera->viewDirection() : Vec3(0, 0, 1);
    int nearest = 0;
    for (int i = 1; i < 4; ++i) {
        if (dot(corners[i], view) > dot(corners[nearest], view))
            nearest = i;
    }
    const Vec3& k = corners[nearest];
    if (axis.raw(2) > 0.5) {
        // For the z ring the anchor lies 10% beyond the corner, measured from the box centre in
        // 3D: for a box of 0..10 on each axis and corner (10,10,0), this gives (10.5,10.5,-0.5).
        out = c + (k - c) * 1.1;
        return;
    }
    const Vec3 bottom(c.raw(0), c.raw(1), z);
    // For an x or y ring the corner is mirrored through the centre along the axis and taken 10%
    // past it, then raised to the box top: with axis x, corner (10,10,0) and a box of 0..10, this
    // gives (-1,10,10).
    out = k + axis * (2.2 * dot(bottom - k, axis));
    out.raw(2) = boxMax.raw(2);
}

Vec3 TransformerRotateElement::ringCenter()
{
    const Vec3 c = boxCenter();
    Vec3 a;
    center(a);
    // Projects the anchor onto the axis line through the box centre, so the anchor lies on the
    // ring about that point.
    return c + axis * dot(a - c, axis);
}

void TransformerRotateElement::outwardPair(Vec3& u, Vec3& v)
{
    Vec3 anchor;
    center(anchor);
    const Vec3 a = anchor - boxCenter();
    if (axis.raw(2) > 0.5) {
        u = Vec3(sgn(a.raw(0)), 0.0, 0.0);
        v = Vec3(0.0, sgn(a.raw(1)), 0.0);
    } else if (axis.raw(1) > 0.5) {
        u = Vec3(sgn(a.raw(0)), 0.0, 0.0);
        v = Vec3(0.0, 0.0, sgn(a.raw(2)));
    } else {
        u = Vec3(0.0, sgn(a.raw(1)), 0.0);
        v = Vec3(0.0, 0.0, sgn(a.raw(2)));
    }
}

bool TransformerRotateElement::hitTest(const Vec3& rayOrigin, const Vec3& rayDirection)
{
    // Cleared first, so every early return also ends the hover.
    hovered = false;
    if (!scene || !scene->camera)
        return false;
    Vec3 anchor;
    center(anchor);
    Vec3 hit;
    // A ring seen edge-on cannot be grabbed.
    if (!rayPlanePoint(rayOrigin, rayDirection, anchor, axis, hit))
        return false;
    Vec3 u;
    Vec3 v;
    outwardPair(u, v);
    const Vec3 h = hit - anchor;
    // The side length grows with camera distance, so the grip keeps about the same size on screen.
    const double l = 8.0 * 0.003 * scene->camera->distance();
    const double hu = dot(h, u);
    const double hv = dot(h, v);
    hovered = hu >= 0 && hu < l && hv >= 0 && hv < l;
    return hovered;
}

double TransformerRotateElement::dialAngle(const Vec3& w) const
{
    const Vec3& e1 = referenceDirection;
    Vec3 e2 = cross(axis, e1);
    e2.normalize();
    // Scans every step around the circle. Between unit vectors the squared distance grows with the
    // angle between them, so the nearest step wins; on a tie the earlier angle is kept.
    const int count = fineSteps ? 3600 : 24;
    const double step = fineSteps ? 0.1 : 15.0;
    double best = 0.0;
    double bestDistance = 0.0;
    for (int i = 0; i < count; ++i) {
        const double angle = (i * step) * kDegree;
        const Vec3 dir = e1 * std::cos(angle) + e2 * std::sin(angle);
        const double distance = sqrnorm(dir - w);
        if (i == 0 || distance < bestDistance) {
            best = angle;
            bestDistance = distance;
        }
    }
    return best;
}

void TransformerRotateElement::press(int x, int y, bool controlOnly)
{
    // The base press comes first, and the pivot is then read from the box as it stands at press.
    TransformerElement::press(x, y, controlOnly);
    pivot = boxCenter();
    const Vec3 o = ringCenter();
    Vec3 p;
    if (mousePoint(x, y, o, axis, p)) {
        dragPoint = p;
        referenceDirection = p - o;
        referenceDirection.normalize();
    } else {
        // Seen edge-on there is no start direction: the drag turns nothing.
        dragPoint = o;
        referenceDirection = Vec3();
    }
    // A new drag starts the dial at zero, and drag measures each step against currentAngle.
    totalAngle = 0.0;
    startAngle = 0.0;
    currentAngle = 0.0;
}

void TransformerRotateElement::drag(int x, int y)
{
    if (!scene)
        return;
    const Vec3 o = ringCenter();
    Vec3 p;
    if (!mousePoint(x, y, o, axis, p))
        return;  // the ray misses the ring plane: this step is skipped
    Vec3 anchor;
    center(anchor);
    const double radius = norm(anchor - o);
    const Vec3 offAxis = (p - o) - axis * dot(p - o, axis);
    // With the mouse more than 5 beyond the anchor's radius from the axis, steps are 0.1 degree;
    // closer in they are 15 degrees.
    fineSteps = norm(offAxis) > radius + 5.0 ? 1 : 0;
    dragPoint = p;

    Vec3 w = p - o;
    w.normalize();
    const double theta = dialAngle(w);
    // delta is the change in dial angle since the last step, and the models turn by it about the
    // press pivot. Since totalAngle sums the deltas from zero, it stays equal to currentAngle.
    // Steps within 1e-5 rad skip both the turn and the signal.
    const double delta = theta - currentAngle;
    if (std::fabs(delta) <= 1e-5)
        return;
    for (Model3D* m : scene->getModels(true))
        m->rotate(pivot, axis, delta);
    totalAngle += delta;
    currentAngle = theta;
    // The angle is sent in degrees, with the axis index taken from the dominant component of the
    // axis.
    emitValueChanged(Rotate, dominantAxis(axis), Vec3(totalAngle * 180.0 / M_PI, 0.0, 0.0),
                     Vec3(1.0, 1.0, 1.0));
    TransformerElement::drag(x, y);
}

std::shared_ptr<OperationInfo> TransformerRotateElement::release()
{
    TransformerElement::release();
    // Every selected model is baked and added, so the record holds the finished turn about the
    // press pivot.
    auto record = std::make_shared<TransformerInfo>(scene);
    if (scene) {
        for (Model3D* m : scene->getModels(true)) {
            m->bakeTransform();
            m->computeBoundingBox();
            record->addModel(m);
        }
    }
    record->setKind(TransformerInfo::KindRotate);
    record->center = pivot;
    record->axis = axis;
    record->angle = totalAngle;
    // Cleared so that the next press and the dial start from zero.
    totalAngle = 0.0;
    startAngle = 0.0;
    currentAngle = 0.0;
    return record;
}

void TransformerRotateElement::draw(bool onlyWhenHovered)
{
    if (onlyWhenHovered && !hovered)
        return;
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    if (hovered)
        glColor4d(1.0, 0.0, 0.0, 1.0);
    else
        glColor4d(0.0, 0.0, 0.0, 1.0);

    Vec3 a;
    center(a);
    Vec3 u;
    Vec3 v;
    outwardPair(u, v);
    // d scales the shape with handleSize at the anchor, so the arrow keeps a steady screen size.
    const double d = handleSize(a) / 3.5;
    auto w = [&](double phi) { return u * std::cos(phi) + v * std::sin(phi); };

    // Six 15 degree quads form a quarter-ring band from u to v, between radii 2.1d and 2.9d.
    glBegin(GL_QUADS);
    for (int i = 0; i < 6; ++i) {
        const double phi0 = i * 15.0 * kDegree;
        const double phi1 = (i + 1) * 15.0 * kDegree;
        glVertex(a + w(phi0) * (2.9 * d));
        glVertex(a + w(phi0) * (2.1 * d));
        glVertex(a + w(phi1) * (2.1 * d));
        glVertex(a + w(phi1) * (2.9 * d));
    }
    glEnd();
    // Each end of the band gets a triangle across it, whose tip lies 2d out on the side away from
    // the arc.
    glBegin(GL_TRIANGLES);
    glVertex(a + u * (1.5 * d));
    glVertex(a + u * (3.5 * d));
    glVertex(a + u * (2.5 * d) - v * (2.0 * d));
    glVertex(a + v * (1.5 * d));
    glVertex(a + v * (3.5 * d));
    glVertex(a + v * (2.5 * d) - u * (2.0 * d));
    glEnd();

    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    if (hovered)
        drawDial();
}

void TransformerRotateElement::drawDial()
{
    const Vec3 c = boxCenter();
    const Vec3 o = ringCenter();
    Vec3 anchor;
    center(anchor);
    const double radius = norm(anchor - o);
    constexpr double b = 2.0;
    // The inner band starts 3 beyond the anchor radius, and the outer band starts 0.5 past the
    // inner band's edge; b is the width of each band.
    const double cr = radius + 3.0;
    const double fr = cr + b + 0.5;
    const Vec3& e1 = referenceDirection;
    Vec3 e2 = cross(axis, e1);
    e2.normalize();
    auto w = [&](double phi) { return e1 * std::cos(phi) + e2 * std::sin(phi); };

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    // The axis, dashed.
    const double g = dot(boxMax - boxMin, axis) / 2.0;
    glEnable(GL_DEPTH_TEST);
    glLineStipple(1, 0x00FF);
    glEnable(GL_LINE_STIPPLE);
    glColor4d(0.2, 0.2, 0.2, 0.8);
    glLineWidth(1.8f);
    glBegin(GL_LINES);
    line(c - axis * (g + 20.0), c + axis * (g + 20.0));
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);

    // Ticks: every 15 degrees on the inner band, every 5 on the outer one,
    // longer every 45.
    glColor4d(0.2, 0.2, 0.2, 0.4);
    glBegin(GL_LINES);
    // There are 72 steps of 5 degrees: i % 3 picks every 15 degrees and i % 9 every 45.
    for (int i = 0; i < 72; ++i) {
        const Vec3 dir = w(i * 5.0 * kDegree);
        if (i % 3 == 0)
            line(o + dir * (cr - b / 2.0), o + dir * (cr + b));
        line(o + dir * fr, o + dir * (fr + (i % 9 == 0 ? 1.5 * b : b)));
    }
    glEnd();

    // The bands, the one of the current step size stronger, with the swept
    // sector.
    const double active = fineSteps ? fr : cr;
    const double other = fineSteps ? cr : fr;
    glBegin(GL_QUADS);
    for (int k = 0; k < 360; ++k) {
        const double phi0 = k * kDegree;
        const double phi1 = (k + 1) * kDegree;
        const Vec3 w0 = w(phi0);
        const Vec3 w1 = w(phi1);
        // One-degree quads from startAngle up to currentAngle are tinted as the swept sector, and
        // the band of the active step size is drawn more opaque.
        if (startAngle <= phi0 && phi0 < currentAngle)
            glColor4d(1.0, 0.2, 0.2, 0.2);
        else
            glColor4d(0.2, 0.8, 1.0, 0.4);
        glVertex(o + w0 * active);
        glVertex(o + w0 * (active + b));
        glVertex(o + w1 * (active + b));
        glVertex(o + w1 * active);
        glColor4d(0.2, 0.8, 1.0, 0.2);
        glVertex(o + w0 * other);
        glVertex(o + w0 * (other + b));
        glVertex(o + w1 * (other + b));
        glVertex(o + w1 * other);
    }
    glEnd();

    // The radius to the mouse.
    const double swept = currentAngle - startAngle;
    // Rounded to 0.1 degree: the radians are times 1800/pi, rounded, then divided by 10.
    const double degrees = std::round(swept * 1800.0 / M_PI) / 10.0;
    const Vec3 q = w(swept);
    const double rho = norm(dragPoint - o);
    double reach = rho;
    // The radius follows the mouse but is clamped between the inner band's outer edge and three
    // times the outer radius.
    if (rho < cr + b)
        reach = cr + b;
    else if (rho > 3.0 * fr)
        reach = 3.0 * fr;
    glColor4d(1.0, 0.2, 0.2, 0.2);
    glBegin(GL_LINES);
    line(o, o + q * reach);
    glEnd();

    // Marks of the straight and the right angle.
    glColor4d(0.0, 0.0, 0.0, 1.0);
    // Within 0.001 degree of 0 or 180, two strokes parallel to the radius are drawn; near 90 or
    // 270 a right-angle corner is drawn instead, inside the inner band.
    auto near = [&](double target) { return std::fabs(degrees - target) <= 0.001; };
    const bool straight = near(0.0) || near(180.0);
    const bool right = near(90.0) || near(270.0);
    if (straight || right) {
        glLineWidth(1.8f);
        const double s1 = handleSize(o + q * cr);
        const Vec3 d = o + q * (cr - s1);
        const double m = handleSize(d);
        const Vec3 t = cross(axis, q);
        glBegin(GL_LINES);
        if (straight) {
            line(d + t * (m / 4) - q * (m / 2), d + t * (m / 4) + q * (m / 2));
            line(d - t * (m / 4) - q * (m / 2), d - t * (m / 4) + q * (m / 2));
        } else {
            line(d - t * (m / 2) - q * (m / 2), d + t * (m / 2) - q * (m / 2));
            line(d - q * (m / 2), d + q * (m / 2));
        }
        glEnd();
        glLineWidth(1.0f);
    }

    // The angle, with the degree sign.
    const QByteArray digits = QString::number(degrees, 'f', 1).toLocal8Bit();
    const QByteArray degreeSign = QString(QChar(0x00B0)).toLocal8Bit();
    const Vec3 at = o + q * (fr + 1.5 * b);
    // The angle text is drawn only when GLUT is ready, while the rest of the dial is drawn
    // regardless.
    if (glutReady()) {
        glPushMatrix();
        glTranslated(at.raw(0), at.raw(1), at.raw(2));
        drawBitmapTextWide(digits.constData(), degreeSign.constData());
        glPopMatrix();
    }

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace ZEL
