#pragma once

#include "plugins/scenegraph/EventHandler.h"

namespace ZEL {

class QMesh;

namespace SceneGraph {
class CageModelingNode;
}

namespace CageModeling {

class OperationManager;

// Base of the interactive cage operations, installed one at a time as an
// input handler of the cage node under the handler name
// "OperationEventHandler" and found by the type name
// "CageModelingOperationBase". An operation may hold an edit that is shown
// but not yet written to the history (pending); apply() commits it as
// records, reset() forgets it.
class OperationBase : public SceneGraph::EventHandler {
public:
    OperationBase(SceneGraph::CageModelingNode* node, QMesh* cage, OperationManager* manager);
    ~OperationBase() override;

    QString handlerName() const override;
    QString typeName() const override;

    // The record type this operation writes (CageOperationRecord::Type).
    virtual int recordType() const = 0;
    // Whether an edit waits to be committed.
    virtual bool hasPendingEdit() const;
    // Commits the pending edit as history records.
    virtual void apply();
    // Forgets the pending edit and the picks.
    virtual void reset();

    SceneGraph::CageModelingNode* node;  // not owned
    OperationManager* manager;  // not owned
    QMesh* cage;  // not owned
};

}  // namespace CageModeling
}  // namespace ZEL
