#pragma once

#include "app/editing/OperationInfo.h"

#include <QList>

namespace ZEL {

class ModelGroupTree;

// Undo record of a removal. Removed models are only hidden and left out of
// picking, and taken out of the group node that holds them directly; undo
// brings them back into the same node. No model is deleted here.
class RemoveModelsInfo : public OperationInfo {
public:
    explicit RemoveModelsInfo(ModelScene* scene);

    bool redo() override;
    bool undo() override;
    // Schedules the deletion of the models. Only for a record that leaves
    // the lists for good while applied; it must not be undone or redone
    // afterwards.
    void release() override;

    // For each model of modelList(), the node that held it directly at the
    // first redo (null for an ungrouped model).
    QList<ModelGroupTree*> groups;
    bool groupsCaptured = false;

private:
    void captureGroups();
};

}  // namespace ZEL
