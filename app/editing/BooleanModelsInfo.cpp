#include "app/editing/BooleanModelsInfo.h"
#include "app/editing/EditingLog.h"

#include "app/editing/OperationManager.h"
#include "app/editing/RemoveModelsInfo.h"
#include "app/model/MeshBoolean.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/OMesh.h"
#include "common/UiGlobals.h"

#include <QDebug>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>

#include <utility>

namespace ZEL {

BooleanModelsInfo::ProgressDialogProvider BooleanModelsInfo::progressDialogProvider;

namespace {

constexpr int kProgressMaximum = 100;

// The progress dialog of one computation: shows the engine's progress and
// cancels the engine from its abort button. Disconnects and closes the
// dialog however the computation ends; a dialog it made itself it deletes.
class ProgressSession {
public:
    ProgressSession(MeshBoolean* engine, QObject* context,
                    const BooleanModelsInfo::ProgressDialogProvider& provider)
    {
        if (provider)
            dialog = provider(kProgressMaximum);
        if (!dialog) {
            dialog = new QProgressDialog(BooleanModelsInfo::tr("boolean operation..."),
                                         BooleanModelsInfo::tr("abort"), 0, kProgressMaximum,
                                         mainWindowInstance);
            dialog->setMinimumDuration(500);
            dialog->setWindowModality(Qt::WindowModal);
            owned = true;
        }
        cancelConnection = QObject::connect(dialog.data(), &QProgressDialog::canceled, context,
                                            [engine]() { engine->cancelled = true; });
        QProgressDialog* d = dialog.data();
        progressConnection =
            QObject::connect(engine, &MeshBoolean::signalProgressRate, d, [d](int rate) {
                // Each new value may spin the event loop; repeat none.
                if (rate != d->value())
                    d->setValue(rate);
            });
        dialog->setValue(0);
    }

    ~ProgressSession() { close(); }

    ProgressSession(const ProgressSession&) = delete;
    ProgressSession& operator=(const ProgressSession&) = delete;

    // Ends the session: no more progress or cancelling; the dialog goes.
    void close()
    {
        QObject::disconnect(cancelConnection);
        QObject::disconnect(progressConnection);
        if (!dialog)
            return;
        dialog->reset();
        if (owned)
            delete dialog.data();
        dialog = nullptr;
    }

private:
    QPointer<QProgressDialog> dialog;
    bool owned = false;
    QMetaObject::Connection cancelConnection;
    QMetaObject::Connection progressConnection;
};

// A world-space copy of the model's mesh (its rotation and scale are baked
// into the model first). A model without a mesh gives an empty mesh.
std::unique_ptr<OMesh> worldCopy(Model3D* model)
{
    auto copy = std::make_unique<OMesh>();
    if (model && model->mesh)
        model->copyWorldMesh(*copy);
    return copy;
}

}  // namespace

BooleanModelsInfo::BooleanModelsInfo(ModelScene* scene)
    : QObject(nullptr), OperationInfo(scene), engine(new MeshBoolean())
{
}

BooleanModelsInfo::~BooleanModelsInfo()
{
    delete engine;
    engine = nullptr;
    clearOperandRecords();
    resultRecords.clear();
    results.clear();
}

void BooleanModelsInfo::setProgressDialogProvider(ProgressDialogProvider provider)
{
    progressDialogProvider = std::move(provider);
}

std::shared_ptr<BooleanModelsInfo> BooleanModelsInfo::create(ModelScene* scene,
                                                             const QList<Model3D*>& operands,
                                                             const QList<Model3D*>& extraHoles,
                                                             int type, int operation)
{
    auto record = std::make_shared<BooleanModelsInfo>(scene);
    record->setModels(operands);
    record->addHoles(extraHoles);
    record->setType(type);
    record->operation = operation;
    return record;
}

void BooleanModelsInfo::installFactory()
{
    OperationManager::setBooleanRecordFactory(&BooleanModelsInfo::create);
}

int BooleanModelsInfo::setModels(const QList<Model3D*>& models)
{
    solids.clear();
    holes.clear();
    for (Model3D* m : models) {
        if (!m)
            continue;
        if (m->isHole())
            holes.push_back(m);
        else
            solids.push_back(m);
    }
    return static_cast<int>(holes.size());
}

void BooleanModelsInfo::addHoles(const QList<Model3D*>& models)
{
    for (Model3D* m : models) {
        if (m)
            holes.push_back(m);
    }
}

void BooleanModelsInfo::clearOperandRecords()
{
    qDeleteAll(operandRecords);
    operandRecords.clear();
}

void BooleanModelsInfo::makeOperandRecords()
{
    clearOperandRecords();
    QSet<Model3D*> seen;
    auto add = [this, &seen](Model3D* m) {
        if (!m || seen.contains(m))
            return;
        seen.insert(m);
        auto* record = new RemoveModelsInfo(scene);
        record->addModel(m);
        operandRecords.append(record);
    };
    for (Model3D* m : solids)
        add(m);
    for (Model3D* m : holes)
        add(m);
}

void BooleanModelsInfo::tell(const QString& text)
{
    OperationManager* manager = OperationManager::of(scene);
    if (!manager)
        manager = OperationManager::instance;
    if (manager)
        manager->showHint(text);
    else
        qCDebug(lcEditing) << text;
}

bool BooleanModelsInfo::redo()
{
    if (results.empty())
        return computeAndApply();
    for (const std::shared_ptr<RemoveModelsInfo>& record : resultRecords)
        record->undo();
    for (OperationInfo* record : operandRecords)
        record->redo();
    return true;
}

bool BooleanModelsInfo::undo()
{
    for (const std::shared_ptr<RemoveModelsInfo>& record : resultRecords)
        record->redo();
    for (OperationInfo* record : operandRecords)
        record->undo();
    return true;
}

// The first redo. Nothing in the document changes until the computation has
// finished: a cancelled computation, or one that throws, leaves the operands
// as they were and makes no model. A computation with nothing left (disjoint
// solids intersected, solids swallowed whole by their holes) makes no model
// but still removes the operands, so the operation leaves nothing behind;
// since no result is kept, the next redo computes again.
bool BooleanModelsInfo::computeAndApply()
{
    if (!scene || !engine)
        return false;
    if (operation != Union && operation != Intersection && operation != Subtraction)
        return false;

    std::vector<std::shared_ptr<OMesh>> meshes;
    std::vector<Vec4> colours;
    bool mayHaveHoles = false;
    auto keep = [&](const std::shared_ptr<OMesh>& mesh, const Vec4& colour) {
        if (engine->detachedFaces() > 0 || engine->openEdges() > 0)
            mayHaveHoles = true;
        if (!mesh || mesh->n_faces() == 0)
            return;
        meshes.push_back(mesh);
        colours.push_back(colour);
    };

    {
        ProgressSession progress(engine, this, progressDialogProvider);

        if (operation == Subtraction) {
            std::vector<std::unique_ptr<OMesh>> holeCopies;
            QList<OMesh*> holeMeshes;
            for (Model3D* h : holes) {
                holeCopies.push_back(worldCopy(h));
                holeMeshes.append(holeCopies.back().get());
            }
            const double step =
                solids.empty() ? 0.0 : double(kProgressMaximum) / double(solids.size());
            for (size_t j = 0; j < solids.size(); ++j) {
                std::unique_ptr<OMesh> solid = worldCopy(solids[j]);
                std::shared_ptr<OMesh> result =
                    engine->subtraction(solid.get(), holeMeshes, j * step, (j + 1) * step);
                if (engine->cancelled)
                    return false;
                // A solid swallowed whole by the holes yields nothing.
                keep(result, solids[j]->getColor());
            }
        } else if (!solids.empty()) {
            std::unique_ptr<OMesh> first = worldCopy(solids.front());
            std::vector<std::unique_ptr<OMesh>> otherCopies;
            QList<OMesh*> others;
            for (size_t i = 1; i < solids.size(); ++i) {
                otherCopies.push_back(worldCopy(solids[i]));
                others.append(otherCopies.back().get());
            }
            std::shared_ptr<OMesh> result =
                operation == Union ? engine->unite(first.get(), others, 0.0, kProgressMaximum)
                                   : engine->intersection(first.get(), others, 0.0,
                                                          kProgressMaximum);
            if (engine->cancelled)
                return false;
            keep(result, solids.front()->getColor());
        }
    }

    // Result models; should making one fail, the ones already made go again.
    std::vector<Model3D*> made;
    try {
        for (size_t i = 0; i < meshes.size(); ++i) {
            Model3D* m = scene->createModel(meshes[i]);
            made.push_back(m);
            m->setColor(colours[i]);
        }
    } catch (...) {
        for (Model3D* m : made)
            delete m;
        throw;
    }
    meshes.clear();
    colours.clear();

    results = std::move(made);
    resultRecords.clear();
    for (Model3D* m : results) {
        auto record = std::make_shared<RemoveModelsInfo>(scene);
        record->addModel(m);
        resultRecords.push_back(std::move(record));
    }

    makeOperandRecords();
    for (OperationInfo* record : operandRecords)
        record->redo();

    if (mayHaveHoles)
        tell(tr("The result may have holes."));
    return true;
}

}  // namespace ZEL
