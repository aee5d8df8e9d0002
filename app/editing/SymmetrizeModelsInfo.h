#pragma once

#include "app/editing/OperationInfo.h"

#include <QList>
#include <QMap>
#include <QString>

namespace ZEL {

// Undo record of a mirrored copy: the first redo makes, for every model,
// its reflection in the plane `planeName` ("XY", "ZX" or "YZ") at
// `planePosition` along that plane's normal axis, selects it and groups the
// mirrors like their sources. Undo hides the mirrors and takes them out of
// picking; a later redo shows the same mirrors again.
class SymmetrizeModelsInfo : public OperationInfo {
public:
    explicit SymmetrizeModelsInfo(ModelScene* scene);

    bool redo() override;
    bool undo() override;
    const char* description() const override { return "SymmetrizeInfo:"; }

    QList<Model3D*> mirrors;
    QString planeName;
    double planePosition = 0.0;
    // Source model id -> its mirror.
    QMap<int, Model3D*> idMap;
    bool mirrorsMade = false;
};

}  // namespace ZEL
