/*
 * Passes the type and index of each press to the manager's ruler picks; the manager turns them
 * into centres and repaints, and no record is written.
 */
#include "plugins/cagebox/core/OperationRuler.h"

#include "plugins/cagebox/core/OperationManager.h"

namespace ZEL {
namespace CageModeling {

OperationRuler::OperationRuler(SceneGraph::CageModelingNode* node, QMesh* cage,
                               OperationManager* manager)
    : OperationBase(node, cage, manager)
{
}

void OperationRuler::operationStart(int, int)
{
    manager->addRulerPick(pressedPick.type, pressedPick.index);
}

}  // namespace CageModeling
}  // namespace ZEL
