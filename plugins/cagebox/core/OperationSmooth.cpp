/*
 * Sets smoothing flags on a press. setSmoothMode and setSmart raise settingsChanged only when the
 * value differs, and operationStart uses that flag together with the last pick to skip repeated
 * presses. When SmoothCage reports a change, a record carries smart as its mode and smoothMode as
 * its value.
 */
#include "plugins/cagebox/core/OperationSmooth.h"

#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/SmoothCage.h"

namespace ZEL {
namespace CageModeling {

OperationSmooth::OperationSmooth(SceneGraph::CageModelingNode* node, QMesh* cage,
                                 OperationManager* manager)
    : OperationBase(node, cage, manager)
{
}

int OperationSmooth::recordType() const
{
    return CageOperationRecord::Smooth;
}

void OperationSmooth::setSmoothMode(int mode)
{
    // The flag stays raised until the next press, so switching from 1 to 0 and back to 1 still
    // counts as a change.
    settingsChanged = settingsChanged || mode != smoothMode;
    smoothMode = mode;
}

void OperationSmooth::setSmart(bool on)
{
    settingsChanged = settingsChanged || on != smart;
    smart = on;
}

void OperationSmooth::operationStart(int, int)
{
    // The same element with the same settings is not smoothed again, and its highlight is left as
    // it is.
    if (pressedPick == currentPick && !settingsChanged)
        return;
    currentPick = pressedPick;
    setElementSelected(currentPick, false);
    bool changed = false;
    switch (currentPick.type) {
    case 1:
        changed = SmoothCage().smoothFace(cage, currentPick.index, smoothMode);
        break;
    case 2:
        changed = SmoothCage().smoothEdge(cage, currentPick.index, smoothMode, smart);
        break;
    case 4:
        changed = SmoothCage().smoothVertex(cage, currentPick.index, smoothMode, smart);
        break;
    default:
        break;
    }
    if (changed) {
        CageOperationRecord record;
        record.type = CageOperationRecord::Smooth;
        record.mode = smart ? 1 : 0;
        record.pickType = currentPick.type;
        record.element = currentPick.index;
        record.value = smoothMode;
        manager->addRecord(record);
        manager->refresh();
    }
    // The element is highlighted again whether or not a flag changed.
    setElementSelected(currentPick, true);
    settingsChanged = false;
}

}  // namespace CageModeling
}  // namespace ZEL
