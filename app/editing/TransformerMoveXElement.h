#pragma once

#include "app/editing/TransformerAxisMoveElement.h"

namespace ZEL {

// The X move arrow: on the +X side of the selection box, or the -X side
// with a negative axis. Moves the selection along X.
class TransformerMoveXElement : public TransformerAxisMoveElement {
public:
    TransformerMoveXElement(ModelScene* scene, QObject* manager, const Vec3& axis);

protected:
    bool onPositiveSide() const override;
};

}  // namespace ZEL
