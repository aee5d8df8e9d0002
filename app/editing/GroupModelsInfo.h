#pragma once

#include "app/editing/OperationInfo.h"

#include <QList>

namespace ZEL {

class ModelGroupTree;

// Undo record of grouping: a new group node takes the ungrouped selected
// models as members and the selected root groups (and the root groups of
// partly selected members) as children. Acts only with type 5. Undo empties
// the node again; the node itself stays in the manager's node list, and a
// redo fills it again.
class GroupModelsInfo : public OperationInfo {
public:
    GroupModelsInfo(ModelScene* scene, int groupId, const QList<ModelGroupTree*>& childGroups,
                    const QList<Model3D*>& models, const QList<Model3D*>& partialMembers);
    // Deletes the group node only while no node list has taken it over (a
    // grouping whose redo failed).
    ~GroupModelsInfo() override;

    bool redo() override;
    bool undo() override;

    bool prepared = false;
    ModelGroupTree* group = nullptr;
    int groupId = 0;
    QList<Model3D*> models;
    QList<Model3D*> partialMembers;
    QList<ModelGroupTree*> extraChildren;
    QList<ModelGroupTree*> childGroups;
    // Set by the operation manager when it appends `group` to its node list,
    // which then owns the node.
    bool groupAdopted = false;

private:
    void prepare();
    void writeDebugLine(const char* prefix) const;
};

}  // namespace ZEL
