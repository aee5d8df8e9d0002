#include "app/editing/SymmetrizeModelsInfo.h"

#include "app/editing/OperationManager.h"
#include "app/model/ModelGroupTree.h"
#include "app/view/ModelScene.h"

namespace ZEL {

SymmetrizeModelsInfo::SymmetrizeModelsInfo(ModelScene* scene) : OperationInfo(scene) {}

bool SymmetrizeModelsInfo::redo()
{
    if (mirrorsMade) {
        for (Model3D* r : mirrors) {
            r->setPickExcluded(false);
            r->setVisible(true);
            r->setSelected(true);
        }
        return true;
    }
    mirrorsMade = true;
    if (!scene)
        return true;

    const QList<Model3D*> models = modelList();
    QList<ModelGroupTree*> roots;
    for (Model3D* m : models) {
        ModelGroupTree* root = m->rootGroup();
        if (root && !roots.contains(root))
            roots.append(root);
    }
    QList<char> letters;
    QList<int> ints;
    for (ModelGroupTree* root : roots)
        root->encode(letters, ints);

    mirrors.clear();
    for (Model3D* m : models) {
        Model3D* r = scene->createMirroredModel(m, planeName, -1, planePosition);
        if (!r)
            continue;
        idMap[m->getId()] = r;
        mirrors.append(r);
        r->setSelected(true);
        r->computeBoundingBox();
    }
    if (OperationManager* manager = OperationManager::of(scene)) {
        if (!letters.isEmpty())
            ModelGroupTree::decode(manager->groups, letters, ints, idMap);
    }
    return true;
}

bool SymmetrizeModelsInfo::undo()
{
    for (Model3D* r : mirrors) {
        r->setPickExcluded(true);
        r->setVisible(false);
        r->setSelected(false);
    }
    return true;
}

}  // namespace ZEL
