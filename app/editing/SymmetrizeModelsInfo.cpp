/*
 * Undo record of a mirrored copy: the first redo asks the scene for each model's mirror and groups
 * the mirrors like their sources, undo hides them, and later redos show the same mirrors again.
 */
#include "app/editing/SymmetrizeModelsInfo.h"

#include "app/editing/CopyModelsInfo.h"
#include "app/editing/OperationManager.h"
#include "app/model/ModelGroupTree.h"
#include "app/view/ModelScene.h"

namespace ZEL {

SymmetrizeModelsInfo::SymmetrizeModelsInfo(ModelScene* scene) : OperationInfo(scene) {}

bool SymmetrizeModelsInfo::redo()
{
    if (mirrorsMade) {
        showMadeModels(mirrors, true);
        return true;
    }
    mirrorsMade = true;
    if (!scene)
        return true;

    const QList<Model3D*> models = modelList();
    QList<char> letters;
    QList<int> ints;
    // The sources' grouping is encoded before the mirrors exist, then decoded with idMap, which
    // maps each source id to its mirror.
    encodeRootGroups(models, letters, ints);

    mirrors.clear();
    for (Model3D* m : models) {
        Model3D* r = scene->createMirroredModel(m, planeName, -1, planePosition);
        // A model the scene cannot mirror is skipped and gets no idMap entry.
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
    hideMadeModels(mirrors);
    return true;
}

}  // namespace ZEL
