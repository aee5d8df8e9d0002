#pragma once

#include "app/editing/OperationInfo.h"

#include <QList>

namespace ZEL {

class ModelGroupTree;

// Undo record of ungrouping one level: the partly selected members leave
// their direct groups and the wholly selected root groups are dissolved by
// one level. The constructor takes the snapshot that undo restores.
class UnGroupModelsInfo : public OperationInfo {
public:
    UnGroupModelsInfo(ModelScene* scene, const QList<ModelGroupTree*>& groups,
                      const QList<Model3D*>& members);

    bool redo() override;
    bool undo() override;

    QList<Model3D*> members;
    QList<ModelGroupTree*> parents;
    QList<ModelGroupTree*> groups;
    QList<QList<ModelGroupTree*>> savedChildren;
    QList<QList<Model3D*>> savedModels;
};

}  // namespace ZEL
