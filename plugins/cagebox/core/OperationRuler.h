#pragma once

#include "plugins/cagebox/core/OperationBase.h"

namespace ZEL {
namespace CageModeling {

// Ruler: a press on a face, an edge or a vertex adds it to the manager's
// ruler picks (moved to the end when picked before); nothing is recorded
// and the cage does not change.
class OperationRuler : public OperationBase {
public:
    OperationRuler(SceneGraph::CageModelingNode* node, QMesh* cage, OperationManager* manager);

    void operationStart(int x, int y) override;
};

}  // namespace CageModeling
}  // namespace ZEL
