/*
 * Merges on a press: the pressed edge or vertex goes to MergeCage. A merge that took place is
 * recorded with the smart flag as its mode, and the surface is refreshed. A failed merge, or a
 * pick of another type, leaves the cage as it was and the pick highlighted again.
 */
#include "plugins/cagebox/core/OperationMerge.h"

#include "plugins/cagebox/core/CageLog.h"
#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/MergeCage.h"
#include "plugins/cagebox/core/OperationManager.h"

namespace ZEL {
namespace CageModeling {

OperationMerge::OperationMerge(SceneGraph::CageModelingNode* node, QMesh* cage,
                               OperationManager* manager)
    : OperationBase(node, cage, manager)
{
}

int OperationMerge::recordType() const
{
    return CageOperationRecord::Merge;
}

void OperationMerge::operationStart(int, int)
{
    qCDebug(cageLog) << "OperationMerge::operationStart";
    qCDebug(cageLog) << "pick_data_.type_" << pressedPick.type << "pick_data_.id_"
                     << pressedPick.index;
    // Deselected before the merge, since afterwards the index may name another element.
    setElementSelected(pressedPick, false);
    bool merged = false;
    if (pressedPick.type == 2)
        merged = MergeCage().mergeEdge(cage, pressedPick.index, smart);
    else if (pressedPick.type == 4)
        merged = MergeCage().mergeVertex(cage, pressedPick.index, smart);
    if (!merged) {
        setElementSelected(pressedPick, true);
        return;
    }
    // The highlighted element is gone; its index now names another one.
    hoveredPick = ElementPick();
    CageOperationRecord record;
    record.type = CageOperationRecord::Merge;
    // The mode keeps the smart flag, so a replay merges in the same way.
    record.mode = smart ? 1 : 0;
    record.pickType = pressedPick.type;
    // The index is the one from before the merge, in the cage that a replay starts from.
    record.element = pressedPick.index;
    manager->addRecord(record);
    manager->refresh();
}

}  // namespace CageModeling
}  // namespace ZEL
