#include "app/editing/TransformerElement.h"

#include "app/editing/OperationManager.h"
#include "app/model/OperationInfo.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <cmath>

namespace ZEL {

TransformerElement::TransformerElement(ModelScene* scene, QObject* manager)
    : scene(scene), manager(manager)
{
}

TransformerElement::~TransformerElement() = default;

bool TransformerElement::hitTest(const Vec3& rayOrigin, const Vec3& rayDirection)
{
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
    pressX = currentX = x;
    pressY = currentY = y;
    controlHeld = controlOnly;
    if (auto* m = qobject_cast<OperationManager*>(manager))
        m->emitElementTypeChanged(elementType);
}

std::shared_ptr<OperationInfo> TransformerElement::release()
{
    controlHeld = false;
    return {};
}

void TransformerElement::setAdsorbEnabled(bool on)
{
    Q_UNUSED(on);
}

void TransformerElement::setAdsorbStep(double step)
{
    Q_UNUSED(step);
}

double TransformerElement::handleSize(const Vec3& p) const
{
    if (!scene || !scene->camera)
        return 0.0;
    const Camera& cam = *scene->camera;
    const Vec3 r = cam.rotation.rotateVector(p + cam.pan);
    const Vec3 view = (cam.center - cam.eye).normalized();
    return std::fabs(dot(r - cam.eye, view)) * 0.012;
}

}  // namespace ZEL
