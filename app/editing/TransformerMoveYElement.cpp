#include <GL/glew.h>

#include "app/editing/TransformerMoveYElement.h"

#include "app/editing/TransformerInfo.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <QString>

#include <cmath>

namespace ZEL {

namespace {

void vertex(const Vec3& p)
{
    glVertex3d(p.raw(0), p.raw(1), p.raw(2));
}

const Vec3 kAxis(0.0, 1.0, 0.0);
// The ticks of the distance run across the axis.
const Vec3 kAcross(1.0, 0.0, 0.0);

}  // namespace

TransformerMoveYElement::TransformerMoveYElement(ModelScene* scene, QObject* manager,
                                                 const Vec3& axis)
    : TransformerElement(scene, manager), axis(axis)
{
    elementType = MoveY;
    mode = 1;
}

TransformerMoveYElement::~TransformerMoveYElement() = default;

void TransformerMoveYElement::center(Vec3& out)
{
    const Vec3 c = (boxMin + boxMax) / 2.0;
    const double depth = boxMax.raw(1) - boxMin.raw(1);
    const double y = axis.raw(1) < 0 ? boxMin.raw(1) - 0.1 * depth - 5.0
                                     : boxMax.raw(1) + 0.1 * depth + 5.0;
    out = Vec3(c.raw(0), y, boxMin.raw(2));
}

void TransformerMoveYElement::press(int x, int y, bool controlOnly)
{
    TransformerElement::press(x, y, controlOnly);
    moveVector = Vec3();
    center(startPoint);
    const Vec3 c = (boxMin + boxMax) / 2.0;
    labelStart = Vec3(c.raw(0), c.raw(1), boxMin.raw(2));
    models = scene ? scene->getModels(true) : QList<Model3D*>();
    startTranslations.clear();
    for (Model3D* m : models)
        startTranslations.push_back(m->translation);
    stepCount = 0;
}

bool TransformerMoveYElement::dragPoint(int x, int y, Vec3& out) const
{
    const Vec3 view = scene->camera->viewDirection();
    if (sqrnorm(cross(view, kAxis)) < 0.001) {
        // Looking along the arrow: the mouse cannot say how far to go.
        out = startPoint;
        return true;
    }
    Vec3 n(0.0, 0.0, 1.0);
    if (std::fabs(dot(view, n)) < 0.001) {
        n = Vec3(view.raw(0), view.raw(1), 0.0);
        n.normalize();
    }
    return mousePoint(x, y, startPoint, n, out);
}

void TransformerMoveYElement::drag(int x, int y)
{
    if (!scene || !scene->camera)
        return;
    Vec3 d;
    if (!dragPoint(x, y, d))
        return;  // the ray misses the drag plane: this step is skipped
    double t = dot(d - startPoint, kAxis);
    bool changed = true;
    if (adsorbEnabled && adsorbStep > 1e-7)
        changed = snapToSteps(t, stepCount, adsorbStep);
    refreshAlignGuide(QStringLiteral("XZ"));
    moveVector = kAxis * t;
    if (changed)
        moveModels(models, startTranslations, moveVector);
    emitValueChanged(MoveY, 2, moveVector, Vec3(1.0, 1.0, 1.0));
    TransformerElement::drag(x, y);
}

std::shared_ptr<OperationInfo> TransformerMoveYElement::release()
{
    TransformerElement::release();
    auto record = std::make_shared<TransformerInfo>(scene);
    record->setKind(TransformerInfo::KindMove);
    record->moveVector = moveVector;
    for (Model3D* m : models)
        record->addModel(m);
    labelStart += moveVector;
    moveVector = Vec3();
    return record;
}

void TransformerMoveYElement::draw(bool onlyWhenHovered)
{
    if (onlyWhenHovered && !hovered)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    Vec3 a;
    center(a);
    drawArrowCones(a, 1);
    if (hovered)
        drawDistance();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void TransformerMoveYElement::drawDistance()
{
    if (norm(moveVector) <= 1e-7)
        return;
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glColor4d(0.0, 0.0, 0.0, 1.0);
    glLineWidth(1.5f);

    const Vec3 c = (boxMin + boxMax) / 2.0;
    const Vec3 s = labelStart;
    const Vec3 e(c.raw(0), c.raw(1), boxMin.raw(2));
    const Vec3 tickS = kAcross * (0.75 * handleSize(s));
    const Vec3 tickE = kAcross * (0.75 * handleSize(e));
    glBegin(GL_LINES);
    vertex(s + tickS);
    vertex(s - tickS);
    vertex(s);
    vertex(e);
    vertex(e + tickE);
    vertex(e - tickE);
    glEnd();

    const double moved = moveVector.raw(1);
    Vec3 head[3];
    arrowTriangle(e, kAxis * (moved > 0 ? 1.0 : -1.0), Vec3(0.0, 0.0, 1.0), head, 0.0, true);
    glBegin(GL_TRIANGLES);
    for (const Vec3& p : head)
        vertex(p);
    glEnd();

    const QString text = QStringLiteral("Y:") + QString::number(moved, 'f', 2);
    const double width = (text.size() - 0.5) * 9.0;
    const Vec3 o = kAcross * (0.75 * handleSize((s + e) / 2.0));
    drawTextAt(labelPosition(s + o, e + o, width, 9.0, moved < 0), text);
}

}  // namespace ZEL
