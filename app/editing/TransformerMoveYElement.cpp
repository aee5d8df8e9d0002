/*
 * Binds the Y arrow to axis index 1; only a negative y puts it on -Y, and a zero y counts as
 * positive.
 */
#include "app/editing/TransformerMoveYElement.h"

namespace ZEL {

TransformerMoveYElement::TransformerMoveYElement(ModelScene* scene, QObject* manager,
                                                 const Vec3& axis)
    : TransformerAxisMoveElement(scene, manager, axis, 1)
{
}

bool TransformerMoveYElement::onPositiveSide() const
{
    return !(axis.raw(1) < 0);
}

}  // namespace ZEL
