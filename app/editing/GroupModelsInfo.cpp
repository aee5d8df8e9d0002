#include "app/editing/GroupModelsInfo.h"
#include "app/editing/EditingLog.h"

#include "app/model/ModelGroupTree.h"

#include <QDebug>

namespace ZEL {

GroupModelsInfo::GroupModelsInfo(ModelScene* scene, int groupId,
                                 const QList<ModelGroupTree*>& childGroups,
                                 const QList<Model3D*>& models,
                                 const QList<Model3D*>& partialMembers)
    : OperationInfo(scene), group(new ModelGroupTree(nullptr, groupId)), groupId(groupId),
      models(models), partialMembers(partialMembers), childGroups(childGroups)
{
}

GroupModelsInfo::~GroupModelsInfo()
{
    if (!groupAdopted) {
        // Never filled (its redo failed) and in no node list: nothing else
        // knows the node. Should a model or child still point at it, it is
        // left alone rather than freed under them.
        if (group->memberModels.isEmpty() && group->childNodes.isEmpty())
            delete group;
    }
    group = nullptr;
}

void GroupModelsInfo::prepare()
{
    for (Model3D* m : models) {
        if (m->getGroup() && !partialMembers.contains(m))
            partialMembers.append(m);
    }
    for (int i = models.size() - 1; i >= 0; --i) {
        if (models.at(i)->getGroup())
            models.removeAt(i);
    }
    for (Model3D* m : partialMembers) {
        ModelGroupTree* root = m->rootGroup();
        if (root && !childGroups.contains(root) && !extraChildren.contains(root))
            extraChildren.append(root);
    }
    // A nested group gives way to its root, which goes to the end of the
    // list unless it is there already.
    const QList<ModelGroupTree*> given = childGroups;
    for (ModelGroupTree* g : given) {
        if (!g->parent)
            continue;
        ModelGroupTree* root = g->root();
        if (!childGroups.contains(root))
            childGroups.append(root);
        childGroups.removeOne(g);
    }
    // A root already taken through a partly selected member stays once.
    for (int i = extraChildren.size() - 1; i >= 0; --i) {
        if (childGroups.contains(extraChildren.at(i)))
            extraChildren.removeAt(i);
    }
    prepared = true;
}

void GroupModelsInfo::writeDebugLine(const char* prefix) const
{
    QString line = QString::fromLatin1(prefix) + QString::number(groupId)
                   + QStringLiteral("; modelId:");
    for (Model3D* m : models)
        line += QString::number(m->getId()) + QStringLiteral(",");
    line += QStringLiteral("; childGroupId:");
    for (ModelGroupTree* g : childGroups)
        line += QStringLiteral(",") + QString::number(g->id);
    for (ModelGroupTree* g : extraChildren)
        line += QStringLiteral(",") + QString::number(g->id);
    qCDebug(lcEditing).noquote() << line;
}

bool GroupModelsInfo::redo()
{
    if (type() != TypeGroup)
        return false;
    if (!prepared)
        prepare();
    if (models.isEmpty() && childGroups.isEmpty())
        return false;
    for (Model3D* m : models)
        group->addModel(m);
    for (ModelGroupTree* g : childGroups)
        group->addChild(g);
    for (ModelGroupTree* g : extraChildren)
        group->addChild(g);
    group->removed = false;
    writeDebugLine("Redo-Group GroupId:");
    return true;
}

bool GroupModelsInfo::undo()
{
    if (type() == TypeGroup) {
        writeDebugLine("Undo-Group GroupId:");
        group->clear();
    }
    group->removed = true;
    return true;
}

}  // namespace ZEL
