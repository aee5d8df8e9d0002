#pragma once

#include "plugins/cagebox/core/OperationBase.h"

namespace ZEL {
namespace CageModeling {

class OperationAxis;

// Translate: pressing a face, edge or vertex shows the gizmo on it with
// world axes; dragging an arrow moves the element along it, dragging a
// ring turns the gizmo's frame; the distance box sets the move exactly.
// The move stays pending until applied, which writes one record (none when
// the element ended where it started). Pressing another arrow or element
// commits the move so far. Presses off the gizmo and the cage turn the
// view (as a right-button drag).
class OperationTranslate : public OperationBase {
public:
    OperationTranslate(SceneGraph::CageModelingNode* node, QMesh* cage, OperationAxis* axis,
                       OperationManager* manager);
    // Hides the gizmo.
    ~OperationTranslate() override;

    bool isActive() const override;
    void operationStart(int x, int y) override;
    void operationMove(int x, int y) override;
    void operationEnd(int x, int y) override;
    void commit() override;
    void apply() override;
    int recordType() const override;
    bool hasPendingEdit() const override;
    void reset() override;

    // Moves the element to d along the taken arrow (only before the drag
    // has moved it).
    void setDistance(float d);

    Vec3 offset;
    OperationAxis* axis;  // the node's gizmo, not owned
    ElementPick currentPick;
    ElementPick savedPick;
    int lastX = 0;
    int lastY = 0;
    int lastAxis = -1;
    bool moved = false;

private:
    // Commits the pending move, hides the gizmo and lets the element go,
    // leaving its highlight; false when no element was taken.
    bool finishMove();
    void moveElement(const Vec3& v);
    Vec3 centreOf(const ElementPick& p) const;
};

}  // namespace CageModeling
}  // namespace ZEL
