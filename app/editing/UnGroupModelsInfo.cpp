/*
 * Undo record of an ungroup: the constructor snapshots each member's direct group and each group's
 * children and models, so it must be built before the groups change. Redo takes the members out of
 * their groups and clears the groups; undo puts the members back and refills each group from its
 * snapshot.
 */
#include "app/editing/UnGroupModelsInfo.h"
#include "app/editing/EditingLog.h"

#include "app/model/ModelGroupTree.h"

#include <QDebug>

namespace ZEL {

UnGroupModelsInfo::UnGroupModelsInfo(ModelScene* scene, const QList<ModelGroupTree*>& groups,
                                     const QList<Model3D*>& members)
    : OperationInfo(scene), members(members), groups(groups)
{
    setType(TypeUngroup);
    // parents stays index-aligned with members; a null parent is still appended, so redo and undo
    // skip that member.
    for (Model3D* m : this->members) {
        parents.append(m->getGroup());
        if (!m->getGroup())
            qCDebug(lcEditing) << "error: grouped model has no parent group";
    }
    for (ModelGroupTree* g : this->groups) {
        savedChildren.append(g->children());
        savedModels.append(g->models());
    }
}

bool UnGroupModelsInfo::redo()
{
    for (int n = 0; n < members.size(); ++n) {
        if (ModelGroupTree* parent = parents.at(n))
            parent->removeModel(members.at(n));
    }
    for (ModelGroupTree* g : groups)
        g->clear();
    return true;
}

bool UnGroupModelsInfo::undo()
{
    for (int n = 0; n < members.size(); ++n) {
        if (ModelGroupTree* parent = parents.at(n))
            parent->addModel(members.at(n));
    }
    // savedChildren and savedModels are index-aligned with groups, one snapshot per group.
    for (int n = 0; n < groups.size(); ++n) {
        ModelGroupTree* g = groups.at(n);
        g->addChildren(savedChildren.at(n));
        g->addModels(savedModels.at(n));
        g->removed = false;
    }
    return true;
}

}  // namespace ZEL
