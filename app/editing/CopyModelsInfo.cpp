/*
 * Implements the array-copy undo record and the helpers shared by records that make new models.
 * The first redo clones each selected model once per array cell other than the selection's own. It
 * moves each clone by its cell's offset and rebuilds each cell's groups from one encoding of the
 * sources' root groups. Later redos and undos only show or hide those same clones.
 */
#include "app/editing/CopyModelsInfo.h"
#include "app/editing/EditingLog.h"

#include "app/editing/OperationManager.h"
#include "app/model/ModelGroupTree.h"
#include "app/view/ModelScene.h"

#include <QDebug>
#include <QMap>

namespace ZEL {

bool encodeRootGroups(const QList<Model3D*>& models, QList<char>& letters, QList<int>& ints)
{
    QList<ModelGroupTree*> roots;
    for (Model3D* m : models) {
        ModelGroupTree* root = m->rootGroup();
        if (root && !roots.contains(root))
            roots.append(root);
    }
    // Each root is encoded once, so models sharing a group give one tree.
    for (ModelGroupTree* root : roots)
        root->encode(letters, ints);
    return !roots.isEmpty();
}

void hideMadeModels(const QList<Model3D*>& made)
{
    for (Model3D* m : made) {
        m->setPickExcluded(true);
        m->setVisible(false);
        m->setSelected(false);
    }
}

void showMadeModels(const QList<Model3D*>& made, bool select)
{
    for (Model3D* m : made) {
        m->setPickExcluded(false);
        m->setVisible(true);
        if (select)
            m->setSelected(true);
    }
}

CopyModelsInfo::CopyModelsInfo(ModelScene* scene, Vec3 offsets, Vec3i counts)
    : OperationInfo(scene), offsets(offsets), counts(counts)
{
}

bool CopyModelsInfo::redo()
{
    // Later redos reuse the clones without selecting them.
    if (copiesMade) {
        showMadeModels(copies, false);
        return true;
    }
    // Set before the scene check, so without a scene the record stays empty and is never tried
    // again.
    copiesMade = true;
    if (!scene)
        return true;

    const QList<Model3D*> models = modelList();
    QList<char> letters;
    QList<int> ints;
    const bool grouped = encodeRootGroups(models, letters, ints);

    copies.clear();
    qCDebug(lcEditing) << "finish record Group";

    OperationManager* manager = OperationManager::of(scene);
    for (int i = 1; i <= counts.raw(0); ++i) {
        for (int j = 1; j <= counts.raw(1); ++j) {
            for (int k = 1; k <= counts.raw(2); ++k) {
                if (i == 1 && j == 1 && k == 1)
                    continue;
                // For offsets (25, 30, 1), cell (3, 2, 1) moves by (50, 30, 0).
                const Vec3 offset((i - 1) * offsets.raw(0), (j - 1) * offsets.raw(1),
                                  (k - 1) * offsets.raw(2));
                QMap<int, Model3D*> idToModel;
                for (Model3D* m : models) {
                    // A failed clone is skipped, and its source id then has no entry in this
                    // cell's map.
                    Model3D* c = scene->cloneModel(m, -1);
                    if (!c)
                        continue;
                    idToModel[m->getId()] = c;
                    c->moveBy(offset);
                    copies.append(c);
                }
                if (grouped && manager) {
                    // decode takes the lists by non-const reference, so each cell gets fresh
                    // copies of the one encoding; idToModel maps source ids to this cell's clones.
                    QList<char> cellLetters = letters;
                    QList<int> cellInts = ints;
                    ModelGroupTree::decode(manager->groups, cellLetters, cellInts, idToModel);
                }
            }
        }
    }
    return true;
}

bool CopyModelsInfo::undo()
{
    hideMadeModels(copies);
    return true;
}

}  // namespace ZEL
