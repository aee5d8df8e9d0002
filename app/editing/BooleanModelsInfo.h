#pragma once

#include "app/editing/OperationInfo.h"
#include "common/Vec.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QProgressDialog;

namespace ZEL {

class MeshBoolean;
class Model3D;
class ModelScene;
class RemoveModelsInfo;

// Undo record of a boolean between models: the union or intersection of
// solid models, or the subtraction of hole models from each solid model.
//
// The first redo computes the result with the boolean engine behind a modal
// progress dialog that can cancel it, makes the result models and removes
// the operands (hidden and out of picking, never deleted). Later undos and
// redos only swap the two sets of models through removal records; nothing is
// computed again (unless the first computation left nothing, see below).
//
// The first redo refuses (returns false, changes nothing) when the user
// cancels. When nothing is left of the operands it makes no model and still
// removes them, so the operation leaves nothing behind (and undo brings them
// back); such a record keeps no result, so each later redo computes again.
// When the engine could not join the result into a closed surface, the user
// is told that it may have holes.
//
// The QObject base serves only as the context of the record's connections.
class BooleanModelsInfo : public QObject, public OperationInfo {
    Q_OBJECT

public:
    enum Operation { Union = 0, Intersection = 1, Subtraction = 2 };

    explicit BooleanModelsInfo(ModelScene* scene);
    ~BooleanModelsInfo() override;

    // Sorts models, in order, into holes (hole flag set) and solids; returns
    // the number of holes.
    int setModels(const QList<Model3D*>& models);
    // Appends models to the holes whatever their hole flags (the
    // subtrahends picked in the boolean-minus mode).
    void addHoles(const QList<Model3D*>& models);

    bool redo() override;
    bool undo() override;

    // One removal record per operand model, solids first, then holes.
    void makeOperandRecords();

    // Where the record gets its progress dialog: a function that makes a
    // fresh dialog with the range 0 to maximum and returns it (the main
    // window's own boolean progress dialog). The record only connects to it,
    // sets its value and resets it at the end; it never deletes it. Without
    // a provider (or when it returns null) the record makes its own dialog
    // on the main window and deletes it afterwards. An empty function
    // removes the provider.
    using ProgressDialogProvider = std::function<QProgressDialog*(int maximum)>;
    static void setProgressDialogProvider(ProgressDialogProvider provider);

    // A record for the operation manager: operands sorted by their hole
    // flags, extraHoles added to the holes, the record type and the
    // operation (an Operation) set. Not yet applied.
    static std::shared_ptr<BooleanModelsInfo> create(ModelScene* scene,
                                                     const QList<Model3D*>& operands,
                                                     const QList<Model3D*>& extraHoles, int type,
                                                     int operation);
    // Installs create() as the operation manager's boolean record factory.
    static void installFactory();

    // 0 union, 1 intersection, 2 subtraction.
    int operation = Union;
    std::vector<Model3D*> solids;
    std::vector<Model3D*> holes;
    // Owned.
    MeshBoolean* engine = nullptr;
    // Owned; RemoveModelsInfo records.
    QList<OperationInfo*> operandRecords;
    // The result models of the first redo; children of the scene.
    std::vector<Model3D*> results;
    // One removal record per result model, parallel to results.
    std::vector<std::shared_ptr<RemoveModelsInfo>> resultRecords;

private:
    bool computeAndApply();
    void clearOperandRecords();
    void tell(const QString& text);

    static ProgressDialogProvider progressDialogProvider;
};

}  // namespace ZEL
