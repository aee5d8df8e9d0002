#pragma once

#include "plugins/cagebox/core/OperationBase.h"

namespace ZEL {
namespace CageModeling {

// Smooth: a press on a face, an edge or a vertex sets its smoothing flags
// (with smart also its neighbours') to the chosen state and, when a flag
// changed, writes the record at once. Pressing the same element again with
// the same settings does nothing.
class OperationSmooth : public OperationBase {
public:
    OperationSmooth(SceneGraph::CageModelingNode* node, QMesh* cage, OperationManager* manager);

    void operationStart(int x, int y) override;
    int recordType() const override;

    // 1 smooth, 0 sharp.
    void setSmoothMode(int mode);
    void setSmart(bool on);

    ElementPick currentPick;
    int smoothMode = 1;
    bool smart = true;
    bool settingsChanged = false;
};

}  // namespace CageModeling
}  // namespace ZEL
