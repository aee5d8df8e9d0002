#pragma once

#include "plugins/cagebox/core/OperationBase.h"

namespace ZEL {
namespace CageModeling {

// Delete: a press on a face removes it (unless that would join two holes
// at a corner) and writes the record at once.
class OperationDelete : public OperationBase {
public:
    OperationDelete(SceneGraph::CageModelingNode* node, QMesh* cage, OperationManager* manager);

    void operationStart(int x, int y) override;
    int recordType() const override;

    ElementPick currentPick;
};

}  // namespace CageModeling
}  // namespace ZEL
