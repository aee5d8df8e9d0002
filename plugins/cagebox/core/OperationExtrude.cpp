/*
 * Drives an extrusion from mouse events. A press on a face extrudes it through ExtrudeCage and
 * makes the new top face the pending currentPick. Each move slides that face along its normal, and
 * offset sums the whole pull. apply turns the pending extrusion into two records and reset clears
 * the picks. sourcePick and offset hold one extrusion only, so a press on another face applies the
 * pending one before extruding again. setDistance replaces the pull when no drag is running.
 */
#include "plugins/cagebox/core/OperationExtrude.h"

#include "common/Geometry.h"
#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/ExtrudeCage.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace CageModeling {

OperationExtrude::OperationExtrude(SceneGraph::CageModelingNode* node, QMesh* cage,
                                   OperationManager* manager)
    : OperationBase(node, cage, manager)
{
}

int OperationExtrude::recordType() const
{
    return CageOperationRecord::Extrude;
}

bool OperationExtrude::hasPendingEdit() const
{
    // A pending edit is a top face (pick type 1) made by the last extrusion and not yet applied.
    return currentPick.type == 1 && currentPick.index >= 0;
}

void OperationExtrude::operationStart(int x, int y)
{
    const bool pending = hasPendingEdit();
    // A press on a non-face element, or on the pending top face itself, only moves the drag
    // anchor. The pending top face stays, so a drag that starts anywhere keeps pulling it.
    if (pending && pressedPick != currentPick && pressedPick.type != 1) {
        lastX = x;
        lastY = y;
        return;
    }
    if (pending && pressedPick != currentPick && pressedPick.type == 1) {
        // The pressed face index still names the same face: applying adds
        // records only, the cage is not touched.
        apply();
    }
    // After the apply above, currentPick is empty, so any pressed face other than the pending top
    // face gets extruded here.
    if (pressedPick.type == 1 && pressedPick != currentPick) {
        setElementSelected(pressedPick, false);
        // A negative result means no extrusion took place: the pressed face stays deselected and
        // nothing becomes pending.
        const int top = ExtrudeCage().extrude(cage, pressedPick.index);
        if (top >= 0) {
            offset = Vec3();
            // The distance box starts again at 0 for the new extrusion.
            manager->emitDistance(0.0f);
            sourcePick = pressedPick;
            currentPick = ElementPick {1, top};
            hoveredPick = ElementPick();
            manager->refresh();
            setElementSelected(currentPick, true);
            hoveredPick = currentPick;
        }
    }
    // The anchor for the first dragStep of the following moves.
    lastX = x;
    lastY = y;
}

Vec3 OperationExtrude::dragStep(int x, int y) const
{
    // A missing or out-of-range top face gives a zero step, so the face is not moved.
    if (currentPick.type != 1 || currentPick.index < 0
        || currentPick.index >= static_cast<int>(cage->n_faces()))
        return Vec3();
    const Vec3 c = cage->faceCentroid(currentPick.index);
    const Vec3 n = cage->normal(QMesh::FaceHandle(currentPick.index));
    Vec3 o0;
    Vec3 d0;
    Vec3 o1;
    Vec3 d1;
    viewRay(lastX, lastY, o0, d0);
    viewRay(x, y, o1, d1);
    Vec3 e;
    Vec3 f;
    // Both mouse rays are cut with one plane: it passes through the face centroid and is
    // perpendicular to the anchor's view direction d0. Only the part of f - e along the face
    // normal is kept. Example: f - e = (2, 1, 0) and n = (0, 1, 0) give a step of (0, 1, 0). If
    // either ray misses the plane, the step is zero.
    if (!intersectLinePlane(o0, d0, c, d0, e) || !intersectLinePlane(o1, d1, c, d0, f))
        return Vec3();
    return n * dot(f - e, n);
}

void OperationExtrude::operationMove(int x, int y)
{
    if (hasPendingEdit()) {
        const Vec3 step = dragStep(x, y);
        hover(currentPick);
        dragging = true;
        // Each step lies along the normal, so offset is the total pull. Example: steps of 0.5 and
        // then -0.2 along n show 0.3 in the distance box.
        offset += step;
        const Vec3 n = cage->normal(QMesh::FaceHandle(currentPick.index));
        ExtrudeCage().moveFace(cage, currentPick.index, step);
        manager->refresh();
        manager->emitDistance(static_cast<float>(dot(offset, n)));
    }
    // The anchor moves with every move event, so each step covers only the last mouse motion and
    // the steps add up to the whole drag.
    lastX = x;
    lastY = y;
}

void OperationExtrude::operationEnd(int, int)
{
    if (hasPendingEdit()) {
        dragging = false;
        // The pending extrusion is shown as unsaved until apply writes it.
        manager->markChanged(true);
    }
}

void OperationExtrude::apply()
{
    // Without a source face and a top face there is nothing to record.
    if (sourcePick.index < 0 || currentPick.index < 0 || currentPick.type != 1)
        return;
    CageOperationRecord extrusion;
    extrusion.type = CageOperationRecord::Extrude;
    extrusion.mode = 0;
    extrusion.pickType = 1;
    extrusion.element = sourcePick.index;
    // The mode 0 record (extrude the source face) is written before the mode 1 record (move the
    // top face). The manager's undo and redo find the pair only in this order.
    manager->addRecord(extrusion);
    CageOperationRecord move = extrusion;
    move.mode = 1;
    move.element = currentPick.index;
    move.x = offset[0];
    move.y = offset[1];
    move.z = offset[2];
    manager->addRecord(move);
    // The edit is now in the history, so it no longer counts as unsaved.
    manager->markChanged(false);
    commit();
    reset();
}

void OperationExtrude::reset()
{
    // The top face is deselected before its index is forgotten.
    setElementSelected(currentPick, false);
    currentPick = ElementPick();
    sourcePick = ElementPick();
    offset = Vec3();
    dragging = false;
}

void OperationExtrude::setDistance(float d)
{
    // While a drag runs, operationMove owns offset.
    if (!hasPendingEdit() || dragging)
        return;
    const Vec3 target = cage->normal(QMesh::FaceHandle(currentPick.index)) * d;
    // The face moves by the difference between the target and the pull so far. Example: an offset
    // of 0.3 along n and d = 1 move the face 0.7 more, and offset becomes n * 1.
    ExtrudeCage().moveFace(cage, currentPick.index, target - offset);
    offset = target;
    manager->refresh();
}

}  // namespace CageModeling
}  // namespace ZEL
