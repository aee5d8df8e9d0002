#pragma once

#include "plugins/cagebox/core/OperationBase.h"

namespace ZEL {
namespace CageModeling {

// Merge: a press on an edge joins its two faces, a press on a vertex with
// two edges joins them; with smart the vertices left with two edges are
// merged too. A merge that took place writes its record at once.
class OperationMerge : public OperationBase {
public:
    OperationMerge(SceneGraph::CageModelingNode* node, QMesh* cage, OperationManager* manager);

    void operationStart(int x, int y) override;
    int recordType() const override;

    void setSmart(bool on) { smart = on; }

    bool smart = true;
};

}  // namespace CageModeling
}  // namespace ZEL
