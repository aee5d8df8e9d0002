#pragma once

#include "plugins/cagebox/core/OperationBase.h"

namespace ZEL {
namespace CageModeling {

// Extrude: pressing a face extrudes it at once (the top face 1e-5 out);
// dragging pulls the top face along its normal; the distance box sets the
// pull exactly. The extrusion stays pending until applied, which writes
// the two records (extrude the source face, move the top face by the
// offset). Pressing another face applies the pending one first.
class OperationExtrude : public OperationBase {
public:
    OperationExtrude(SceneGraph::CageModelingNode* node, QMesh* cage, OperationManager* manager);

    void operationStart(int x, int y) override;
    void operationMove(int x, int y) override;
    void operationEnd(int x, int y) override;
    void apply() override;
    int recordType() const override;
    bool hasPendingEdit() const override;
    void reset() override;

    // Moves the pending top face to d along its normal (no effect while
    // dragging or without a pending face).
    void setDistance(float d);

    Vec3 offset;
    ElementPick currentPick;
    ElementPick sourcePick;
    int lastX = 0;
    int lastY = 0;
    bool dragging = false;

private:
    Vec3 dragStep(int x, int y) const;
};

}  // namespace CageModeling
}  // namespace ZEL
