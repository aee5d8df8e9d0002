#pragma once

#include "plugins/skelmesh/editing/OperationBase.h"

namespace ZEL {
namespace BMesh {

// Grows a new node from the picked (or selected) node and drags it in the plane through the parent facing the view; records an add.
class OperationAdd : public OperationBase {
public:
    explicit OperationAdd(OperationManager* manager);
    QString typeName() const override;
    int mouseMove(int x, int y) override;
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;

    Vec3 planePoint;
    Vec3 planeNormal;
    double radius = 0.0;
    Node* parent = nullptr;
    Node* newNode = nullptr;
};

}  // namespace BMesh
}  // namespace ZEL
