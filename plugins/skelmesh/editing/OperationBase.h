#pragma once

#include "common/Vec.h"
#include "plugins/scenegraph/EventHandler.h"
#include "plugins/skelmesh/editing/OperationRecord.h"

namespace ZEL {
namespace BMesh {

class Node;
class OperationManager;

// Base of the four mouse operations of the skeleton view. Only the left
// button (1) drives an operation, and only while the manager is editable;
// every other press, move and release is handed to the camera handler.
// Every operation returns 0, so dispatch always goes on.
class OperationBase : public SceneGraph::EventHandler {
public:
    explicit OperationBase(OperationManager* manager);
    QString handlerName() const override;
    QString typeName() const override;
    // Selects the picked node on a left press while editable.
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;
    // To the camera handler.
    int wheel(float* delta) override;

    // Index of the node whose centre lies nearest to the view ray through
    // (x, y) among those the ray passes through (distance below the radius,
    // the earlier node winning ties); -1 when none.
    int pickNode(int x, int y) const;
    // Unit axis of the largest component (x wins ties with y; z only when
    // strictly larger than both).
    static Vec3 dominantAxis(const Vec3& direction);
    // The view ray through (x, y); direction normalised.
    void viewRay(int x, int y, Vec3& origin, Vec3& direction) const;
    // Where the view ray through (x, y) meets the plane; the origin when
    // it does not.
    Vec3 pointOnPlane(int x, int y, const Vec3& planePoint, const Vec3& planeNormal) const;

    bool symmetric = false;
    OperationManager* manager;

protected:
    // Stores button and modifiers; a press the operation does not take
    // (not the left button, or not editable) goes to the camera handler
    // and the result is false.
    bool takePress(int x, int y, int button, int modifiers);
    // A record of node as it is now: symmetric, its id, its centre and
    // radius.
    OperationRecord recordOf(const Node* node, int type) const;
    // The picked node, else the selected one; null when neither. Selects it.
    Node* pickOrSelected(int x, int y) const;
    void select(int index) const;
    bool drives(int button) const;
    void passPress(int x, int y, int button, int modifiers);
    void passMove(int x, int y);
    void passRelease(int x, int y, int button, int modifiers);
    void setCameraEnabled(bool on) const;
    void refresh() const;
};

}  // namespace BMesh
}  // namespace ZEL
