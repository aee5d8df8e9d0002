/*
 * Splits faces and edges in two ways. With the ratio method, a press splits the pressed face or
 * edge at once and keeps the split pending: pendingPick holds the pressed index and currentPick
 * the new element, so setRatio can re-place the split until apply writes the record. With the free
 * method, mouseMove tracks a candidate point; a first press stores it in startPoints, and a second
 * press on the same face cuts between the two points, pending until apply writes a mode -1 record
 * and its points. A new press on a face or an edge applies the pending split first.
 */
#include "plugins/cagebox/core/OperationSplit.h"

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/core/SplitCage.h"

namespace ZEL {
namespace CageModeling {

OperationSplit::OperationSplit(SceneGraph::CageModelingNode* node, QMesh* cage,
                               OperationManager* manager)
    : OperationBase(node, cage, manager)
{
}

OperationSplit::~OperationSplit()
{
    // Takes the hover point and the start marker off the node when the operation goes away.
    clearFreeSplit();
}

int OperationSplit::recordType() const
{
    return CageOperationRecord::Split;
}

bool OperationSplit::hasPendingEdit() const
{
    return (pendingPick.type == 1 || pendingPick.type == 2) && pendingPick.index >= 0;
}

bool OperationSplit::isActive() const
{
    // A candidate shown for a free split (state -1 or above) keeps the operation active.
    // clearFreeSplit sets the state to -2.
    return candidateState >= -1 || OperationBase::isActive();
}

int OperationSplit::mouseMove(int x, int y)
{
    if ((manager->pickMode() & 1) && freeMethod && button == 0) {
        // The highlight follows without a surface rebuild: only the
        // selected bits change.
        const ElementPick p = pick(x, y);
        if (p != hoveredPick) {
            setElementSelected(hoveredPick, false);
            setElementSelected(p, true);
            hoveredPick = p;
        }
        updateCandidate(x, y, 0.1);
        // The node shows the candidate with its state.
        node->setHoverPoint(Vec3(candidate.x, candidate.y, candidate.z), candidateState);
        node->update();
        return 0;
    }
    return OperationBase::mouseMove(x, y);
}

void OperationSplit::operationStart(int, int)
{
    // A vertex press does not commit. With the free method and one start point stored, the commit
    // waits for startFreeSplit, which applies before cutting.
    if (hasPendingEdit() && pressedPick.type != 4) {
        if (!freeMethod || startPoints.size() != 1)
            apply();
    }
    currentPick = pressedPick;
    setElementSelected(currentPick, false);

    if (freeMethod) {
        // Only a press that has a candidate point starts or ends a free cut.
        if (candidateState >= -1)
            startFreeSplit();
    } else if (pressedPick.type == 1) {
        const int inner = SplitCage().splitFace(cage, pressedPick.index, ratio);
        // A ratio split ends any free-split state.
        freePending = false;
        clearFreeSplit();
        manager->markChanged(true);
        // pendingPick keeps the pressed index for the record; currentPick names the new element
        // that setRatio moves.
        pendingPick = ElementPick {1, pressedPick.index};
        currentPick = ElementPick {1, inner};
        manager->refresh();
    } else if (pressedPick.type == 2) {
        const int edge = SplitCage().splitEdge(cage, pressedPick.index, ratio);
        freePending = false;
        manager->markChanged(true);
        pendingPick = ElementPick {2, pressedPick.index};
        currentPick = ElementPick {2, edge};
        manager->refresh();
    }
    setElementSelected(currentPick, true);
    hoveredPick = currentPick;
}

void OperationSplit::startFreeSplit()
{
    if (startPoints.isEmpty()) {
        startPoints << candidate;
        node->setMarker(Vec3(candidate.x, candidate.y, candidate.z), true);
        node->update();
        return;
    }
    CageSplitPoint first = startPoints.first();
    CageSplitPoint second = candidate;
    // joinPoints may change the points; swap tells in which order they are stored.
    const bool swap = joinPoints(first, second);
    // Only two points on the same face make a cut. A point on another face becomes the only start
    // point.
    if (first.element == second.element) {
        // A split still pending (the first point was a corner, which does
        // not commit it) is recorded before the next cut.
        apply();
        pendingPoints.clear();
        if (swap)
            pendingPoints << second << first;
        else
            pendingPoints << first << second;
        SplitCage().freeSplit(cage, pendingPoints);
        node->setMarker(Vec3(), false);
        freePending = true;
        pendingPick = currentPick = ElementPick {1, first.element};
        startPoints.clear();
        manager->markChanged(true);
    } else {
        startPoints = {candidate};
        node->setMarker(Vec3(candidate.x, candidate.y, candidate.z), true);
    }
    manager->refresh();
}

void OperationSplit::operationEnd(int x, int y)
{
    const ElementPick p = pick(x, y);
    if (p.index != hoveredPick.index)
        hover(p);
}

void OperationSplit::apply()
{
    if (pendingPick.index < 0 || (pendingPick.type != 1 && pendingPick.type != 2))
        return;
    CageOperationRecord record;
    record.type = CageOperationRecord::Split;
    record.mode = 1;
    record.pickType = pendingPick.type;
    record.element = pendingPick.index;
    record.value = ratio;
    // A free split without exactly two points writes no record, but the state below is cleared all
    // the same.
    if (pendingPick.type == 1 && freePending) {
        if (pendingPoints.size() == 2) {
            // Mode -1 marks a free split; its element is the face of the first point.
            record.mode = -1;
            record.element = pendingPoints.first().element;
            manager->addRecord(record);
            // Called right after addRecord, so the points are keyed to this record.
            manager->setSplitPoints(pendingPoints);
            pendingPoints.clear();
        }
    } else {
        manager->addRecord(record);
    }
    freePending = false;
    // The split now counts as saved, and nothing stays pending.
    manager->markChanged(false);
    setElementSelected(currentPick, false);
    pendingPick = ElementPick();
    currentPick = ElementPick();
}

void OperationSplit::reset()
{
    currentPick = ElementPick();
    pendingPick = ElementPick();
}

void OperationSplit::setRatio(float r)
{
    // Only a pending face or edge split is re-placed: a free cut has no
    // ratio, and a picked element without a split must not move.
    if (hasPendingEdit() && !freePending && r != ratio && currentPick.index >= 0) {
        // The split moves from the old ratio to the new one.
        if (currentPick.type == 1)
            SplitCage().resizeFaceSplit(cage, currentPick.index, ratio, r);
        else if (currentPick.type == 2)
            SplitCage().resizeEdgeSplit(cage, currentPick.index, ratio, r);
    }
    // The ratio is kept even without a pending split, and the next press uses it.
    ratio = r;
}

void OperationSplit::setFreeMethod(bool on)
{
    // Leaving the free method drops the start point and the hover point.
    if (freeMethod && !on)
        clearFreeSplit();
    freeMethod = on;
}

void OperationSplit::clearFreeSplit()
{
    // -2 means no candidate, so isActive falls back to the base class.
    candidateState = -2;
    node->setHoverPoint(Vec3(), -2);
    if (!startPoints.isEmpty()) {
        startPoints.clear();
        node->setMarker(Vec3(), false);
    }
}

}  // namespace CageModeling
}  // namespace ZEL
