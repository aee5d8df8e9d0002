#pragma once

#include "common/Vec.h"
#include "plugins/cagebox/core/ElementPick.h"
#include "plugins/scenegraph/EventHandler.h"

namespace ZEL {

class QMesh;

namespace SceneGraph {
class CageModelingNode;
class TrackBallManipulator;
}  // namespace SceneGraph

namespace CageModeling {

class OperationManager;

// Base of the interactive cage operations, installed one at a time as an
// input handler of the cage node under the handler name
// "OperationEventHandler" and found by the type name
// "CageModelingOperationBase".
//
// Routing: while installed, the node no longer feeds its camera handler
// (disabled here); a left press on an element starts the operation, a
// left drag moves it, the release ends it, and every other press, drag and
// release goes on to the camera handler. Moves without a button highlight
// the element under the mouse (the mesh's selected bit). No event is ever
// consumed.
//
// An operation may hold an edit that shows in the cage but is not yet in
// the history (pending); apply() commits it as records, reset() forgets it.
class OperationBase : public SceneGraph::EventHandler {
public:
    OperationBase(SceneGraph::CageModelingNode* node, QMesh* cage, OperationManager* manager);
    ~OperationBase() override;

    QString handlerName() const override;
    QString typeName() const override;
    int resize(int w, int h) override;
    int mouseMove(int x, int y) override;
    int leave() override;
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;
    int keyRelease(int& key, int modifiers) override;
    int keyPress(int& key, int modifiers) override;
    // Zooms through the camera handler.
    int wheel(float* delta) override;

    // While the pressed element is set.
    virtual bool isActive() const;
    virtual void operationStart(int x, int y);
    virtual void operationMove(int x, int y);
    virtual void operationEnd(int x, int y);
    virtual void commit();
    virtual void setPickMask(int mask);
    // Commits the pending edit as history records.
    virtual void apply();
    virtual int pickMask() const;

    // The record type this operation writes (CageOperationRecord::Type), -1
    // for none.
    virtual int recordType() const;
    // Whether an edit waits to be committed.
    virtual bool hasPendingEdit() const;
    // Forgets the pending edit and the picks, without a record.
    virtual void reset();

    // The element under view point (x, y) (y upwards): faces, then their
    // own edges and vertices near the hit, or without a face hit the edges
    // and vertices near the ray; only kinds in both the pick mask and the
    // manager's pick mode; vertex before edge before face.
    ElementPick pick(int x, int y) const;
    // Sets or clears the element's selected bit; nothing for type 0 or an
    // index outside the cage.
    void setElementSelected(const ElementPick& element, bool on);
    // The view ray through (x, y), its direction normalised.
    void viewRay(int x, int y, Vec3& origin, Vec3& direction) const;

    SceneGraph::CageModelingNode* node;  // not owned
    OperationManager* manager;  // not owned
    QMesh* cage;  // not owned
    ElementPick pressedPick;
    ElementPick hoveredPick;
    int mask = 7;

protected:
    SceneGraph::TrackBallManipulator& camera() const;
    // Moves the hover highlight to p.
    void hover(const ElementPick& p);

    // The face the ray meets first (smallest positive distance along d)
    // and the hit point; false when it meets none.
    bool pickFace(const Vec3& o, const Vec3& d, int& face, Vec3& hit) const;

private:
    double tolerance() const;
    void pickEdgeOfFace(int face, const Vec3& hit, ElementPick& result) const;
    void pickVertexOfFace(int face, const Vec3& hit, ElementPick& result) const;
    void pickEdge(const Vec3& o, const Vec3& d, ElementPick& result) const;
    void pickVertex(const Vec3& o, const Vec3& d, ElementPick& result) const;
};

}  // namespace CageModeling
}  // namespace ZEL
