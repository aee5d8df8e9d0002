#pragma once

#include "app/editing/TransformerAxisMoveElement.h"

namespace ZEL {

// The Y move arrow: on the -Y side of the selection box with a negative
// axis, otherwise the +Y side. Moves the selection along Y.
class TransformerMoveYElement : public TransformerAxisMoveElement {
public:
    TransformerMoveYElement(ModelScene* scene, QObject* manager, const Vec3& axis);

protected:
    bool onPositiveSide() const override;
};

}  // namespace ZEL
