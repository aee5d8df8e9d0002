#pragma once

#include "app/editing/OperationInfo.h"
#include "common/Vec.h"

#include <QList>

namespace ZEL {

// Undo record of an array copy. The first redo makes a copy of every model
// for each cell of the array except the models' own cell (1, 1, 1), offset
// by (i - 1, j - 1, k - 1) times `offsets`, and gives the copies of each
// cell the group structure of their sources. Undo hides the copies and
// takes them out of picking; a later redo shows the same copies again. No
// model is deleted here: the document's clearing deletes hidden models.
class CopyModelsInfo : public OperationInfo {
public:
    CopyModelsInfo(ModelScene* scene, Vec3 offsets, Vec3i counts);

    bool redo() override;
    bool undo() override;
    const char* description() const override { return "CopyInfo: "; }

    Vec3 offsets;
    Vec3i counts;
    // The copies made by the first redo.
    QList<Model3D*> copies;
    bool copiesMade = false;
};

// Shared by the records whose first redo makes new models (array copies,
// mirrors), which their undo hides and a later redo shows again.

// Encodes the group trees of the models' root groups, each root once, into
// letters and ints. False when none of the models is in a group.
bool encodeRootGroups(const QList<Model3D*>& models, QList<char>& letters, QList<int>& ints);
// Hides the made models and takes them out of picking and the selection.
void hideMadeModels(const QList<Model3D*>& made);
// Shows the made models again and puts them back into picking, selected
// when select is set.
void showMadeModels(const QList<Model3D*>& made, bool select);

}  // namespace ZEL
