#pragma once

#include "app/model/Model3D.h"

#include <QList>
#include <QSet>

namespace ZEL {

class ModelScene;

// One undoable change to the document. A record knows the models it concerns
// and can apply its change (redo) and take it back (undo) as often as asked.
// The operation manager keeps the undo and redo lists and moves a record
// between them; records never touch those lists themselves.
//
// Records are created with new and held at once by a
// std::shared_ptr<OperationInfo>. No record deletes a model or a group node:
// the models belong to the scene.
class OperationInfo {
public:
    explicit OperationInfo(ModelScene* scene) : scene(scene) {}
    virtual ~OperationInfo() = default;

    OperationInfo(const OperationInfo&) = delete;
    OperationInfo& operator=(const OperationInfo&) = delete;

    // Record types the manager distinguishes.
    enum Type {
        TypeNone = 0,
        TypeImport = 1,
        TypeTransform = 3,
        TypeGroup = 5,
        TypeBooleanIntersect = 6,
        TypeBooleanUnion = 7,
        TypeBooleanSubtract = 8,
        TypeUngroup = 10,
    };

    virtual int type() const { return typeCode; }
    virtual void setType(int t) { typeCode = t; }
    // Applies the change; true when it was applied.
    virtual bool redo() = 0;
    // Takes the change back; true when it was taken back.
    virtual bool undo() = 0;
    // Hook for a record that leaves the lists for good while its change is
    // applied. The manager does not call it.
    virtual void release() {}
    // Text for debugging only.
    virtual const char* description() const { return ""; }

    // Adds a model the record concerns; adding it twice changes nothing.
    void addModel(Model3D* model)
    {
        if (!model)
            return;
        idSet.insert(model->getId());
        modelSet.insert(model);
    }

    // The models in the set's iteration order, which stays the same while
    // the set is unchanged; per-model lists of records rely on it.
    QList<Model3D*> modelList() const { return QList<Model3D*>(modelSet.begin(), modelSet.end()); }

    ModelScene* getScene() const { return scene; }
    const QSet<int>& ids() const { return idSet; }
    const QSet<Model3D*>& models() const { return modelSet; }
    bool containsModel(Model3D* model) const { return modelSet.contains(model); }

protected:
    ModelScene* scene = nullptr;
    QSet<int> idSet;
    QSet<Model3D*> modelSet;
    int typeCode = 0;
};

}  // namespace ZEL
