#pragma once

#include "plugins/skelmesh/editing/OperationBase.h"

namespace ZEL {
namespace BMesh {

// Toggles the picked node's symmetry root, with a plane normal across the view; records it. The camera handler stays enabled.
class OperationSymmetryRoot : public OperationBase {
public:
    explicit OperationSymmetryRoot(OperationManager* manager);
    QString typeName() const override;
    int mouseMove(int x, int y) override;
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;

    Node* node = nullptr;
    Vec3 normal;
};

}  // namespace BMesh
}  // namespace ZEL
