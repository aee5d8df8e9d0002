#pragma once

#include "plugins/skelmesh/editing/OperationBase.h"

namespace ZEL {
namespace BMesh {

// Scales the picked (or selected) node by vertical drags: the radius is
// the radius at the first press times (y / press y)^5, at least 0.01;
// records a scale.
class OperationScale : public OperationBase {
public:
    explicit OperationScale(OperationManager* manager);
    QString typeName() const override;
    int mouseMove(int x, int y) override;
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;

    double baseRadius = 0.0;
    Vec3 pressCentre;
    Vec3 planeNormal;
    Vec3 lastMouse;
    Vec3 pressMouse;
    double radiusAtPress = 0.0;
    Node* node = nullptr;
    bool dragging = false;
};

}  // namespace BMesh
}  // namespace ZEL
