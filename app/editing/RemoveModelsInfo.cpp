/*
 * Undo record of a removal: redo hides each model, leaves it out of picking and takes it out of
 * its group node, undo reverses all three, and release schedules the models' deletion.
 */
#include "app/editing/RemoveModelsInfo.h"

#include "app/model/ModelGroupTree.h"

namespace ZEL {

RemoveModelsInfo::RemoveModelsInfo(ModelScene* scene) : OperationInfo(scene) {}

void RemoveModelsInfo::captureGroups()
{
    groups.clear();
    for (Model3D* m : modelList())
        groups.append(m->getGroup());
    groupsCaptured = true;
}

bool RemoveModelsInfo::redo()
{
    // Nodes are captured once, on the first redo, while the models still sit in them; undo puts
    // the models back into the same nodes, so later redos reuse the list.
    if (!groupsCaptured)
        captureGroups();
    const QList<Model3D*> models = modelList();
    for (int i = 0; i < models.size(); ++i) {
        Model3D* m = models.at(i);
        m->setPickExcluded(true);
        m->setVisible(false);
        if (ModelGroupTree* node = groups.value(i))
            node->removeModel(m);
    }
    return true;
}

bool RemoveModelsInfo::undo()
{
    const QList<Model3D*> models = modelList();
    for (int i = 0; i < models.size(); ++i) {
        Model3D* m = models.at(i);
        m->setPickExcluded(false);
        m->setVisible(true);
        if (ModelGroupTree* node = groups.value(i))
            node->addModel(m);
    }
    return true;
}

void RemoveModelsInfo::release()
{
    for (Model3D* m : modelList()) {
        if (m)
            m->deleteLater();
    }
    idSet.clear();
}

}  // namespace ZEL
