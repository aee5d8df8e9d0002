/*
 * Carries out the translate tool on the cage: a press either takes a gizmo arrow or ring, or picks
 * a new element and puts the gizmo at its centre, and later moves drag the taken element by the
 * gizmo's ray-driven step. offset holds the whole move since the element or arrow was taken, and
 * commit turns it into one Translate record. finishMove and apply end a move by committing it;
 * reset drops it without a record. savedPick keeps the element so a new arrow can take it back
 * after finishMove clears currentPick.
 */
#include "plugins/cagebox/core/OperationTranslate.h"

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/ExtrudeCage.h"
#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

namespace ZEL {
namespace CageModeling {

OperationTranslate::OperationTranslate(SceneGraph::CageModelingNode* node, QMesh* cage,
                                       OperationAxis* axis, OperationManager* manager)
    : OperationBase(node, cage, manager), axis(axis)
{
}

OperationTranslate::~OperationTranslate()
{
    axis->setVisible(false);
}

int OperationTranslate::recordType() const
{
    return CageOperationRecord::Translate;
}

bool OperationTranslate::hasPendingEdit() const
{
    return currentPick.isSet();
}

bool OperationTranslate::isActive() const
{
    return axis->isVisible() || OperationBase::isActive();
}

// Type 1 is centred at the face centroid, type 2 at the midpoint of half-edge 2 * index (the first
// half-edge of that edge in OpenMesh numbering), type 4 at the vertex, anything else at the
// origin.
Vec3 OperationTranslate::centreOf(const ElementPick& p) const
{
    switch (p.type) {
    case 1:
        return cage->faceCentroid(p.index);
    case 2: {
        const auto h = QMesh::HalfedgeHandle(2 * p.index);
        return (cage->point(cage->from_vertex_handle(h)) + cage->point(cage->to_vertex_handle(h)))
               * 0.5;
    }
    case 4:
        return cage->point(QMesh::VertexHandle(p.index));
    default:
        return Vec3();
    }
}

void OperationTranslate::operationStart(int x, int y)
{
    axis->clearSelection();
    Vec3 o;
    Vec3 d;
    viewRay(x, y, o, d);
    if (axis->isVisible() && axis->hitTest(o, d)) {
        if (axis->selectedAxis() != -1 && axis->selectedAxis() != lastAxis) {
            if (lastAxis != -1) {
                // The move so far is committed; the element goes on lit as
                // it was, with the gizmo.
                const int taken = axis->selectedAxis();
                // finishMove hides the gizmo and clears currentPick, so the taken axis is read
                // before and written back after, and savedPick restores the element below.
                finishMove();
                axis->setVisible(true);
                axis->selected = taken;
            }
            // Each new arrow starts a fresh offset, so the next record holds only the move along
            // it.
            currentPick = savedPick;
            offset = Vec3();
            manager->emitDistance(0.0f);
            lastAxis = axis->selectedAxis();
            manager->markChanged(true);
        }
        node->update();
        lastX = x;
        lastY = y;
    } else if (pressedPick.isSet() && pressedPick != currentPick) {
        // The previous element's move is committed and unlit first; lastAxis -1 lets the first
        // arrow on the new gizmo start a move without committing.
        apply();
        currentPick = savedPick = pressedPick;
        lastAxis = -1;
        setElementSelected(pressedPick, false);
        axis->setFrame(centreOf(pressedPick), Vec3(0.0, 0.0, 1.0));
        axis->setVisible(true);
        setElementSelected(pressedPick, true);
    }
    // Presses that took neither an arrow nor a ring go to the camera, a fresh element press
    // included, since the selection was cleared at the start.
    if (axis->selectedAxis() == -1 && axis->hoveredRing == -1)
        camera().mousePress(x, y, 2, 0);
}

void OperationTranslate::moveElement(const Vec3& v)
{
    switch (currentPick.type) {
    case 1:
        translateCageFace(cage, currentPick.index, v);
        break;
    case 2:
        translateCageEdge(cage, currentPick.index, v);
        break;
    case 4:
        translateCageVertex(cage, currentPick.index, v);
        break;
    default:
        break;
    }
}

void OperationTranslate::operationMove(int x, int y)
{
    if (currentPick.isSet())
        hover(currentPick);
    if (axis->selectedAxis() != -1 || axis->hoveredRing != -1) {
        Vec3 o;
        Vec3 d;
        viewRay(x, y, o, d);
        const Vec3 delta = axis->drag(o, d);
        offset += delta;
        if (delta.length() > 1e-7) {
            moveElement(delta);
            manager->refresh();
            moved = true;
        }
        lastX = x;
        lastY = y;
        // The shown distance is offset projected on the taken direction: offset (1, 2, 0) along x
        // shows 1.
        manager->emitDistance(static_cast<float>(dot(offset, axis->selectedDirection())));
        manager->updateRuler();
    } else if (button != 1) {
        camera().mouseMove(x, y);
    }
}

void OperationTranslate::operationEnd(int x, int y)
{
    // Ending a gizmo drag clears moved, so setDistance is refused only while a drag runs.
    if (axis->selectedAxis() == -1 && axis->hoveredRing == -1)
        camera().mouseRelease(x, y, 2, 0);
    else
        moved = false;
}

void OperationTranslate::commit()
{
    // A net move under 1e-7, or no element, writes nothing.
    if (offset.length() <= 1e-7 || !currentPick.isSet())
        return;
    CageOperationRecord r;
    r.type = CageOperationRecord::Translate;
    r.mode = 0;
    r.pickType = currentPick.type;
    r.element = currentPick.index;
    r.x = offset[0];
    r.y = offset[1];
    r.z = offset[2];
    manager->addRecord(r);
    manager->markChanged(false);
}

bool OperationTranslate::finishMove()
{
    if (!currentPick.isSet())
        return false;
    commit();
    axis->setVisible(false);
    currentPick = ElementPick();
    offset = Vec3();
    return true;
}

void OperationTranslate::apply()
{
    // Copied first because finishMove clears currentPick.
    const ElementPick element = currentPick;
    // Its highlight goes too: once the tool changes nothing else would
    // clear it.
    if (finishMove())
        setElementSelected(element, false);
}

void OperationTranslate::reset()
{
    // Writes no record and leaves the cage where the drag put it.
    setElementSelected(currentPick, false);
    currentPick = ElementPick();
    offset = Vec3();
    moved = false;
}

void OperationTranslate::setDistance(float d)
{
    if (axis->selectedAxis() == -1 || moved || !currentPick.isSet())
        return;
    // offset becomes exactly the target along the taken direction, dropping any other component:
    // with offset (0.3, 0.2, 0), direction x and d = 1, element and gizmo move by (0.7, -0.2, 0).
    const Vec3 target = axis->selectedDirection() * d;
    moveElement(target - offset);
    axis->moveOrigin(target - offset);
    offset = target;
    manager->refresh();
}

}  // namespace CageModeling
}  // namespace ZEL
