#pragma once

#include "common/BasicShapes.h"
#include "common/OMesh.h"

#include <QList>
#include <QString>

#include <memory>

class QObject;

namespace ZEL {

class Model3D;

// The basic shapes of the geometric library that are built in code rather
// than read from their files. Constructing a MeshGenerate with one of the
// six built-in paths appends a new model holding the generated mesh;
// `success` tells the caller whether that happened. Any other path leaves
// the model list alone, and the caller reads the file itself. The
// generators themselves are BasicShapes'.
class MeshGenerate : public BasicShapes {
public:
    MeshGenerate(const QString& path, QList<Model3D*>& models, QObject* parent);
    virtual ~MeshGenerate();

    bool success = false;       // the path named a built-in shape; a model was appended
    QObject* parent = nullptr;  // parent of the new model
};

}  // namespace ZEL
