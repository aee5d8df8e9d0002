/*
 * A delete operation. A left press on a face removes it through DeleteCage, records the removal
 * with the manager and refreshes; presses on other kinds only clear their highlight.
 */
#include "plugins/cagebox/core/OperationDelete.h"

#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/DeleteCage.h"
#include "plugins/cagebox/core/OperationManager.h"

namespace ZEL {
namespace CageModeling {

OperationDelete::OperationDelete(SceneGraph::CageModelingNode* node, QMesh* cage,
                                 OperationManager* manager)
    : OperationBase(node, cage, manager)
{
}

int OperationDelete::recordType() const
{
    return CageOperationRecord::Delete;
}

void OperationDelete::operationStart(int, int)
{
    currentPick = pressedPick;
    // Clears the highlight while the index still names the pressed face.
    setElementSelected(currentPick, false);
    if (currentPick.type != 1 || !DeleteCage().deleteFace(cage, currentPick.index))
        return;
    // The highlighted face is gone; its index now names another face.
    hoveredPick = ElementPick();
    // The record keeps the face's index from before the deletion.
    CageOperationRecord record;
    record.type = CageOperationRecord::Delete;
    record.pickType = 1;
    record.element = currentPick.index;
    manager->addRecord(record);
    manager->refresh();
}

}  // namespace CageModeling
}  // namespace ZEL
