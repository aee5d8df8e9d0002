/*
 * Binds the X arrow to axis index 0, on the +X side only when the axis's x exceeds 0.5.
 */
#include "app/editing/TransformerMoveXElement.h"

namespace ZEL {

TransformerMoveXElement::TransformerMoveXElement(ModelScene* scene, QObject* manager,
                                                 const Vec3& axis)
    : TransformerAxisMoveElement(scene, manager, axis, 0)
{
}

bool TransformerMoveXElement::onPositiveSide() const
{
    return axis.raw(0) > 0.5;
}

}  // namespace ZEL
