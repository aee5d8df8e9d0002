#pragma once

#include "plugins/skelmesh/editing/OperationBase.h"

namespace ZEL {
namespace BMesh {

// Drags the picked (or selected) node in the plane through it facing the view; records a move.
class OperationMove : public OperationBase {
public:
    explicit OperationMove(OperationManager* manager);
    QString typeName() const override;
    int mouseMove(int x, int y) override;
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;

    Vec3 planePoint;
    Vec3 planeNormal;
    Node* node = nullptr;
};

}  // namespace BMesh
}  // namespace ZEL
