/*
 * Shared behaviour of the transform handles. It hit-tests by window distance to the anchor and
 * keeps the press, drag and release bookkeeping that subclasses call. It also supplies geometry
 * helpers: a world size that stays constant on screen, arrowhead triangles, ray-plane intersection
 * and label placement beside a screen segment. Move drags call captureSelection at press,
 * snapDistance and moveModels on each step, and moveRecord at release; the model list and start
 * translations passed between them must stay in the same order. Signals go out through the manager
 * cast to OperationManager and are dropped when that cast fails.
 */
#include <GL/glew.h>

#include "app/editing/TransformerElement.h"

#include "app/editing/AlignBoundingBox.h"
#include "app/editing/BitmapText.h"
#include "app/editing/GlVertex.h"
#include "app/editing/OperationManager.h"
#include "app/editing/TransformerInfo.h"
#include "app/editing/OperationInfo.h"
#include "app/view/ModelScene.h"
#include "app/model/Model3D.h"
#include "common/view/Camera.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>

namespace ZEL {

TransformerElement::TransformerElement(ModelScene* scene, QObject* manager)
    : scene(scene), manager(manager)
{
}

TransformerElement::~TransformerElement() = default;

bool TransformerElement::hitTest(const Vec3& rayOrigin, const Vec3& rayDirection)
{
    // Only the ray's origin is used. It is projected to the window and compared with the projected
    // anchor, with 6 as the pick radius.
    Q_UNUSED(rayDirection);
    if (!scene || !scene->camera) {
        hovered = false;
        return false;
    }
    Vec3 anchor;
    center(anchor);
    const Vec3 a = scene->camera->project(anchor);
    const Vec3 m = scene->camera->project(rayOrigin);
    hovered = norm(a - m) <= 6.0;
    return hovered;
}

void TransformerElement::drag(int x, int y)
{
    currentX = x;
    currentY = y;
}

void TransformerElement::press(int x, int y, bool controlOnly)
{
    // Press and current positions start equal, so a release without a drag sees no displacement.
    pressX = currentX = x;
    pressY = currentY = y;
    controlHeld = controlOnly;
    // Null, and nothing is announced, when manager is not an OperationManager.
    if (OperationManager* m = operationManager())
        m->emitElementTypeChanged(elementType);
}

std::shared_ptr<OperationInfo> TransformerElement::release()
{
    controlHeld = false;
    return {};
}

void TransformerElement::setAdsorbEnabled(bool on)
{
    // Handles without snapping keep this no-op.
    Q_UNUSED(on);
}

void TransformerElement::setAdsorbStep(double step)
{
    Q_UNUSED(step);
}

double TransformerElement::handleSize(const Vec3& p) const
{
    // Example: a depth of 500 gives a handle 6 world units across.
    return viewDepth(p) * 0.012;
}

double TransformerElement::viewDepth(const Vec3& p) const
{
    if (!scene || !scene->camera)
        return 0.0;
    const Camera& cam = *scene->camera;
    // Pan and then the camera rotation are applied to the point before measuring it along the
    // eye-to-centre direction.
    const Vec3 r = cam.rotation.rotateVector(p + cam.pan);
    const Vec3 view = (cam.center - cam.eye).normalized();
    // The absolute value keeps sizes positive for points behind the eye.
    return std::fabs(dot(r - cam.eye, view));
}

void TransformerElement::arrowTriangle(const Vec3& point, const Vec3& direction,
                                       const Vec3& normal, Vec3 out[3], double size,
                                       bool tipAtPoint) const
{
    if (size < 1e-7)
        size = handleSize(point);
    // The base centre lies one triangle height, size times √3/2, behind the tip. side runs across
    // the arrow within the triangle's plane. Example: size 2 puts the base 1.732 back with corners
    // 1 to each side.
    const Vec3 base = point - direction * (size * std::sqrt(3.0) / 2.0);
    const Vec3 side = cross(direction, normal);
    out[0] = point;
    out[1] = base - side * (size / 2.0);
    out[2] = base + side * (size / 2.0);
    if (!tipAtPoint) {
        // The centroid lies two thirds of the height from the tip, that is size·√3/3. Moving
        // forward by that amount puts the centroid on point.
        const Vec3 shift = direction * (size * std::sqrt(3.0) / 3.0);
        for (int i = 0; i < 3; ++i)
            out[i] += shift;
    }
}

Vec3 TransformerElement::labelPosition(const Vec3& p, const Vec3& q, double width, double height,
                                       bool rightSide) const
{
    if (!scene || !scene->camera)
        return Vec3();
    const Camera& cam = *scene->camera;
    const Vec3 a = cam.project(p);
    const Vec3 b = cam.project(q);
    const Vec3 m = (a + b) / 2.0;
    Vec2 u(b.raw(0) - a.raw(0), b.raw(1) - a.raw(1));
    // Tested before normalize, since a zero vector has no direction to keep.
    const bool degenerate = u.length() <= 1e-7;
    u.normalize();
    const double ux = u.raw(0);
    const double uy = u.raw(1);
    const double hw = width / 2.0;
    const double hh = height / 2.0;
    constexpr double gap = 10.0;

    enum { Right, Up, Left, Down } side;
    Vec2 reference;
    // Picks the screen direction (right, up, left, down) nearest to the segment's. The sectors are
    // 90 degrees wide and split on the diagonals.
    if (ux > 0 && uy >= -ux && ux > uy) {
        side = Right;
        reference = Vec2(1.0, 0.0);
    } else if (uy > 0 && ux > -uy && uy >= ux) {
        side = Up;
        reference = Vec2(0.0, 1.0);
    } else if (ux < 0 && uy > ux && -ux >= uy) {
        side = Left;
        reference = Vec2(-1.0, 0.0);
    } else {
        side = Down;
        reference = Vec2(0.0, -1.0);
    }
    // A segment seen end-on has no screen direction; the box then sits
    // straight beside its point.
    double k = 0.0;
    if (!degenerate) {
        // The clamp keeps acos defined under rounding. k pushes a tilted box clear of the segment:
        // for Right/Left it is half the width times the tangent of the tilt, otherwise half the
        // height. Example: width 60 tilted 30° gives k ≈ 17.3 px.
        const double c = std::max(-1.0, std::min(1.0, dot(u, reference)));
        const double t = std::tan(std::acos(c));
        k = (side == Right || side == Left) ? hw * t : hh * t;
    }

    double x = 0.0;
    double y = 0.0;
    const double mx = m.raw(0);
    const double my = m.raw(1);
    // Window y grows upward. So for a segment pointing right, the right-hand side is below: the
    // corner goes gap + k + height under the middle.
    switch (side) {
    case Right:
        x = mx - hw;
        y = rightSide ? my - gap - k - height : my + gap + k;
        break;
    case Up:
        x = rightSide ? mx + gap + k : mx - gap - k - width;
        y = my - hh;
        break;
    case Left:
        x = mx - hw;
        y = rightSide ? my + gap + k : my - gap - k - height;
        break;
    case Down:
        x = rightSide ? mx - gap - k - width : mx + gap + k;
        y = my - hh;
        break;
    }
    // Back to world coordinates at the window depth of the segment's middle.
    return cam.unproject(Vec3(x, y, m.raw(2)));
}

int TransformerElement::dominantAxis(const Vec3& v)
{
    int axis = 0;
    // Ties keep the lower index: (3, -3, 1) gives 0.
    if (std::fabs(v.raw(1)) > std::fabs(v.raw(0)))
        axis = 1;
    if (std::fabs(v.raw(2)) > std::fabs(v.raw(axis)))
        axis = 2;
    return axis;
}

Vec3 TransformerElement::product(const Vec3& a, const Vec3& b)
{
    return Vec3(a.raw(0) * b.raw(0), a.raw(1) * b.raw(1), a.raw(2) * b.raw(2));
}

int TransformerElement::wholeSteps(double value, double step)
{
    // Truncation is toward zero: wholeSteps(-15, 10) is -1.
    const double n = std::trunc(value / step);
    // NaN, e.g. 0 / 0, gives 0 steps.
    if (!(n == n))
        return 0;
    // The clamp keeps the cast to int defined for huge or infinite quotients.
    return static_cast<int>(std::max(-1e9, std::min(1e9, n)));
}

bool TransformerElement::rayPlanePoint(const Vec3& origin, const Vec3& dir, const Vec3& q,
                                       const Vec3& n, Vec3& out)
{
    // Below this sine of the angle between line and plane the hit lies so
    // far away that the drag would throw the models out of the scene.
    constexpr double kGrazing = 1e-3;
    const double ld = dir.length();
    const double ln = n.length();
    if (ld < 1e-7 || ln < 1e-7)
        return false;
    const double dn = dot(dir, n);
    // Scaled by both lengths, so dir and n need not be unit vectors.
    if (std::fabs(dn) < kGrazing * ld * ln)
        return false;
    const double t = dot(q - origin, n) / dn;
    // !(t >= 0) also rejects NaN.
    if (!(t >= 0.0) || !std::isfinite(t))
        return false;
    out = origin + dir * t;
    return true;
}

bool TransformerElement::mousePoint(int x, int y, const Vec3& q, const Vec3& n, Vec3& out) const
{
    if (!scene || !scene->camera)
        return false;
    Vec3 origin;
    Vec3 dir;
    // The camera gives the ray through window pixel (x, y).
    scene->camera->pickRay(x, y, origin, dir);
    return rayPlanePoint(origin, dir, q, n, out);
}

OperationManager* TransformerElement::operationManager() const
{
    return qobject_cast<OperationManager*>(manager);
}

void TransformerElement::emitValueChanged(int type, int axis, const Vec3& v, const Vec3& s) const
{
    if (OperationManager* m = operationManager())
        m->emitElementValueChanged(type, axis, v.raw(0), v.raw(1), v.raw(2), s.raw(0), s.raw(1),
                                   s.raw(2));
}

void TransformerElement::refreshAlignGuide(const QString& plane) const
{
    OperationManager* m = operationManager();
    // Does nothing unless there is an align box in snap mode.
    if (!m || !m->alignBox || m->alignBox->mode != AlignBoundingBox::SnapOn)
        return;
    // Does nothing when no models are selected.
    if (!scene || scene->getModels(true).isEmpty())
        return;
    m->alignBox->planeName = plane;
    Vec3 unused;
    // Only the search is wanted; the correction written here is discarded and moves nothing.
    m->alignBox->snapToPlane(unused);
}

void TransformerElement::moveModels(const QList<Model3D*>& models, const std::vector<Vec3>& start,
                                    const Vec3& v)
{
    // Only as many models as have start entries are moved.
    const int n = std::min(models.size(), static_cast<int>(start.size()));
    for (int k = 0; k < n; ++k) {
        // Positions are set from the start each step rather than added, so repeated steps do not
        // accumulate.
        models.at(k)->moveTo(start[k] + v);
    }
}

bool TransformerElement::snapToSteps(double& t, int& stepCount, double step)
{
    const int n = std::abs(stepCount);
    const double size = std::fabs(t);
    bool changed = false;
    // Example: stepCount 2, step 5, t = -8. |t| = 8 is below 10, so stepCount becomes -1, t
    // becomes -5 and the result is true.
    if (n * step > size || size >= (n + 1) * step) {
        stepCount = wholeSteps(t, step);
        changed = true;
    }
    // t always ends a whole number of steps long.
    t = stepCount * step;
    return changed;
}

bool TransformerElement::snapDistance(double& t, int& stepCount, bool enabled, double step)
{
    if (enabled && step > 1e-7)
        return snapToSteps(t, stepCount, step);
    // Without snapping, every step moves the models.
    return true;
}

void TransformerElement::captureSelection(QList<Model3D*>& models,
                                          std::vector<Vec3>& translations) const
{
    // No scene gives an empty selection and no translations.
    models = scene ? scene->getModels(true) : QList<Model3D*>();
    translations.clear();
    for (Model3D* m : models)
        translations.push_back(m->translation);
}

std::shared_ptr<OperationInfo> TransformerElement::moveRecord(const QList<Model3D*>& models,
                                                              const Vec3& move) const
{
    // The record is not applied here; the drag already moved the models.
    auto record = std::make_shared<TransformerInfo>(scene);
    record->setKind(TransformerInfo::KindMove);
    record->moveVector = move;
    for (Model3D* m : models)
        record->addModel(m);
    return record;
}

bool TransformerElement::glutReady()
{
    return glutGet(GLUT_INIT_STATE) != 0;
}

Vec3 TransformerElement::unitVector(int axis)
{
    Vec3 e;
    e.raw(axis) = 1.0;
    return e;
}

void TransformerElement::vertexAt(const Vec3& p)
{
    glVertex(p);
}

void TransformerElement::drawArrowCones(const Vec3& point, int axis) const
{
    if (!glutReady())
        return;
    // The cones are a third of the handle size.
    const double s = handleSize(point) / 3.0;
    // glutSolidCone points along +z: turn it onto +axis and -axis.
    struct Turn {
        double angle, x, y, z;
    };
    // One row per axis, holding the turns for the + cone and the - cone. The x row turns ±90°
    // about y, the y row ∓90° about x, and the z row 0° or 180°.
    static const Turn turns[3][2] = {
        {{90.0, 0, 1, 0}, {-90.0, 0, 1, 0}},
        {{-90.0, 1, 0, 0}, {90.0, 1, 0, 0}},
        {{0.0, 0, 1, 0}, {180.0, 0, 1, 0}},
    };
    glPushMatrix();
    glTranslated(point.raw(0), point.raw(1), point.raw(2));
    for (const Turn& turn : turns[axis]) {
        glPushMatrix();
        glRotated(turn.angle, turn.x, turn.y, turn.z);
        glColor4d(0.0, 0.0, 0.0, 1.0);
        // Depth test is off in drawMoveArrow, so the smaller red cone drawn after the black one
        // stays visible over it.
        glutSolidCone(1.2 * s, 2.9 * s, 10, 10);
        if (hovered) {
            glColor4d(0.8, 0.0, 0.0, 1.0);
            glutSolidCone(s, 2.0 * s, 10, 10);
        }
        glPopMatrix();
    }
    glPopMatrix();
}

void TransformerElement::drawMoveArrow(bool onlyWhenHovered, int axis,
                                       const std::function<void()>& dimension)
{
    if (onlyWhenHovered && !hovered)
        return;
    // Lighting and depth test are off so the arrow shows through the models. Both are switched on
    // at the end whatever they were before.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    Vec3 a;
    center(a);
    drawArrowCones(a, axis);
    if (hovered)
        dimension();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void TransformerElement::drawTextAt(const Vec3& point, const QString& text)
{
    if (!glutReady())
        return;
    glPushMatrix();
    // Moves the origin the text is drawn from to the point.
    glTranslated(point.raw(0), point.raw(1), point.raw(2));
    drawBitmapText(text.toLocal8Bit().constData());
    glPopMatrix();
}

}  // namespace ZEL
