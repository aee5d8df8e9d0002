// The operation manager's model operations beyond files, groups, colour and
// removal: re-editing a model in its plug-in, array copies and mirrors as
// their panels end, the parameter align, the rotating lay down, crack repair
// and the booleans.

#include "app/editing/OperationManager.h"

#include "app/editing/AlignDialog.h"
#include "app/editing/CopyModelsDialog.h"
#include "app/editing/EditingLog.h"
#include "app/model/LayDownGeometry.h"
#include "app/model/MeshRepair.h"
#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"
#include "app/editing/OperationInfo.h"
#include "app/editing/SymmetrizeModelDialog.h"
#include "app/view/ModelScene.h"
#include "common/UiGlobals.h"
#include "common/plugin/ModelingPluginInterface.h"
#include "common/plugin/PluginFolderPath.h"
#include "common/view/StateDigest.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace ZEL {

OperationManager::PluginLookup OperationManager::pluginLookup;
OperationManager::BooleanRecordFactory OperationManager::booleanRecordFactory;

namespace {

// The longest a vector may be and still count as no move.
constexpr double kTiny = 1e-7;

// Removes an installed translator when the edit ends, however it ends.
class ScopedTranslator {
public:
    explicit ScopedTranslator(const QString& path)
    {
        if (QFileInfo::exists(path) && translator.load(path))
            installed = QCoreApplication::installTranslator(&translator);
    }
    ~ScopedTranslator()
    {
        if (installed)
            QCoreApplication::removeTranslator(&translator);
    }
    ScopedTranslator(const ScopedTranslator&) = delete;
    ScopedTranslator& operator=(const ScopedTranslator&) = delete;

private:
    QTranslator translator;
    bool installed = false;
};

void updateMeshNormals(OMesh& mesh)
{
    if (mesh.has_face_normals())
        mesh.update_face_normals();
    if (mesh.has_vertex_normals())
        mesh.update_vertex_normals();
    if (mesh.has_halfedge_normals())
        mesh.update_halfedge_normals(0.8);
}

// Fingerprint of what a re-edit may change: the mesh's corners and the
// stored design. Equal before and after the edit when the user gave up.
std::uint64_t editDigest(const OMesh& mesh, const ModelPluginInfo& info)
{
    StateDigest d;
    d.add(mesh.n_vertices()).add(mesh.n_faces());
    for (const auto v : mesh.vertices()) {
        const OMesh::Point& p = mesh.point(v);
        d.add(p.raw(0)).add(p.raw(1)).add(p.raw(2));
    }
    d.add(info.pluginId).add(info.parameters.size());
    for (const QString& parameter : info.parameters)
        d.addAll(parameter.utf16(), static_cast<std::size_t>(parameter.size()));
    return d.value();
}

}  // namespace

// --- seams set by the application shell and the boolean record ---

void OperationManager::setPluginLookup(PluginLookup lookup)
{
    pluginLookup = std::move(lookup);
}

void OperationManager::setBooleanRecordFactory(BooleanRecordFactory factory)
{
    booleanRecordFactory = std::move(factory);
}

QString OperationManager::pluginFolderPath(QObject* plugin)
{
    return ZEL::pluginFolderPath(plugin);
}

// --- re-editing in the plug-in ---

void OperationManager::slotUpdatePluginModel()
{
    // A model still following the mouse is edited once it is placed; the
    // stored selection may still name the model selected before it came.
    if (state == ImportPlacement)
        return;
    selectedModels();
    if (selection.size() != 1)
        return;
    Model3D* m = selection.first();
    if (!m || !m->mesh || !m->pluginInfo || m->pluginInfo->pluginId == -1)
        return;
    QObject* object = pluginLookup ? pluginLookup(m->pluginInfo->pluginId) : nullptr;
    auto* plugin = qobject_cast<ModelingPluginInterface*>(object);
    if (!plugin)
        return;
    const std::shared_ptr<OMesh> meshBefore = m->mesh;
    const std::uint64_t before = editDigest(*m->mesh, *m->pluginInfo);
    {
        const ScopedTranslator translation(
            QFileInfo(pluginFolderPath(object) + QStringLiteral(".qm")).absoluteFilePath());
        // Plug-in code must not take the program down with it.
        try {
            plugin->editModel(m->mesh, m->pluginInfo);
        } catch (const std::exception& e) {
            qCDebug(lcEditing) << "plug-in edit failed:" << e.what();
        } catch (...) {
            qCDebug(lcEditing) << "plug-in edit failed";
        }
    }
    if (!m->mesh || !m->pluginInfo)
        return;
    // Cancelled: the plug-in left mesh and design alone, and so does the
    // host (a fit to the plug-in's size would resize the model).
    if (m->mesh == meshBefore && editDigest(*m->mesh, *m->pluginInfo) == before)
        return;

    m->computeBoundingBox();
    const Vec3 extent = m->bbox.empty ? Vec3() : m->bbox.size();
    const double largest = std::max({extent.raw(0), extent.raw(1), extent.raw(2)});
    const double wanted = plugin->modelSize();
    m->mesh->fitToSize(wanted > 0.0 ? wanted : largest);
    updateMeshNormals(*m->mesh);

    m->computeBoundingBox();
    m->setVisible(true);
    m->setShowEdges(true);
    m->requestRebuild();
    if (!m->bbox.empty)
        m->dropToPlate();
    publishSelection();
}

// --- copies and mirror ---

void OperationManager::slotCopyModels(bool is_ok, CopyModelsDialog* dialog)
{
    if (is_ok && dialog)
        copySelection(dialog->offsets, dialog->counts + Vec3i(1, 1, 0));
    dialogOpen = false;
    emit signalUndoable(true);
    emit signalRedoable(false);
}

void OperationManager::slotSymmetrizeModels(bool is_ok, SymmetrizeModelDialog* dialog)
{
    if (is_ok && dialog)
        mirrorSelection(dialog->getPlaneName(), dialog->planePosition());
    dialogOpen = false;
    emit signalUndoable(true);
    emit signalRedoable(false);
}

// --- parameter align ---

void OperationManager::slotParameterAlignModels()
{
    selectedModels();
    if (selection.isEmpty()) {
        showHint(tr("please select moving object!"), 300, 150);
        return;
    }
    updateTransformerElements();
    alignReferenceModels = selection;
    alignReferenceBox = boundingBox;
    alignReferenceBox.empty = false;
    waitingForAlignTarget = true;
    alignReferenceValid = true;
}

void OperationManager::slot_parameter_align_models(Vec3 move_vec)
{
    if (move_vec.length() < kTiny)
        return;
    selectedModels();
    slotTransformerMove(selection, move_vec);
}

void OperationManager::slotlParameterAlign(bool is_ok)
{
    if (!is_ok) {
        waitingForAlignTarget = false;
        emit signalButtonClicked(false);
        alignReferenceValid = true;
        alignReferenceModels.clear();
    }
    alignReferenceBox.empty = true;
    dialogOpen = false;
}

void OperationManager::openAlignPanel()
{
    if (!alignPanel) {
        alignPanel = new AlignDialog(mainWindowInstance, this);
        connect(alignPanel, &AlignDialog::signalSetMoveVec, this,
                &OperationManager::slot_parameter_align_models);
        // The main window may delete the panel with its children first.
        connect(alignPanel, &QObject::destroyed, this, [this]() { alignPanel = nullptr; });
        alignPanel->show();
        if (QWidget* window = mainWindowInstance) {
            // Makes the main window lay its tool panels out again.
            const int width = window->width();
            window->resize(width - 1, window->height());
            window->resize(width, window->height());
        }
    } else {
        alignPanel->show();
    }
    updateTransformerElements();
    alignPanel->setReferenceBox(alignReferenceBox);
    alignPanel->setMovingBox(boundingBox);
    dialogOpen = true;
    alignPanel->resetChoices();
}

// --- rotating lay down ---

int OperationManager::normalKey(double nx, double ny)
{
    return LayDownGeometry::normalKey(nx, ny);
}

void OperationManager::normalHistogram(Model3D* model, std::vector<int>& counts, AABB& box)
{
    LayDownGeometry::normalHistogram(model, counts, box);
}

void OperationManager::slotRotateLaydown()
{
    // The latest analysis, as the group button may have moved its groups
    // up or down the tree. With nothing selected it still holds the last
    // selection, which is not to be turned.
    if (!scene || scene->getModels(true).isEmpty())
        return;
    const QList<ModelGroupTree*> groupsToLay = selectedGroups;
    const QList<Model3D*> single = ungroupedSelection;
    const QList<Model3D*> partial = partlySelectedModels;
    for (ModelGroupTree* node : groupsToLay) {
        QList<Model3D*> members;
        node->collectModels(members, true);
        slotRotateLayDownModelList(members);
    }
    for (Model3D* m : single)
        slotRotateLayDownModelList({m});
    for (Model3D* m : partial)
        slotRotateLayDownModelList({m});
}

void OperationManager::slotRotateLayDownModelList(QList<Model3D*> list)
{
    list.removeAll(nullptr);
    if (list.isEmpty())
        return;

    QRandomGenerator* random = randomSource ? randomSource : QRandomGenerator::global();
    Vec3 c, axis;
    double angle = 0.0;
    if (!LayDownGeometry::downTurn(list, *random, c, axis, angle))
        return;
    slotTransformerRotate(list, c, axis, angle);
}

// --- repair ---

int OperationManager::repairModel(Model3D* model)
{
    if (!model || !model->mesh)
        return 0;
    OMesh& mesh = *model->mesh;
    std::vector<int> boundary;
    findBoundaryHalfedges(mesh, boundary);
    std::size_t n = boundary.size();
    std::size_t previous = static_cast<std::size_t>(-1);
    int passes = 0;
    while (n != 0 && passes < 10 && n != previous) {
        previous = n;
        resolveTJunctions(mesh, boundary);
        findBoundaryHalfedges(mesh, boundary);
        n = boundary.size();
        ++passes;
    }
    updateMeshNormals(mesh);
    model->requestRebuild();
    return passes;
}

void OperationManager::slotFixModel()
{
    if (!scene)
        return;
    for (Model3D* m : scene->getModels(true))
        repairModel(m);
}

// --- booleans ---

void OperationManager::slotBeginBooleanMinusOperation(bool t)
{
    if (t) {
        booleanMinusMode = true;
        minusBaseModels = selectedModels();
        emit signalSetCursor(13);
        emit signalButtonClicked(true);
    } else {
        booleanMinusMode = false;
        minusBaseModels.clear();
        emit signalSetCursor(0);
    }
}

void OperationManager::slotEndBooleanMinusOperation()
{
    if (!booleanMinusMode)
        return;
    selectedModels();

    // Models removed since the mode began take no part.
    QList<Model3D*> base;
    for (Model3D* m : minusBaseModels) {
        if (m && m->isVisible() && !m->isPickExcluded()) {
            base.append(m);
            m->bakeTransform();
        }
    }
    QList<Model3D*> subtrahends;
    for (Model3D* m : selection) {
        if (!minusBaseModels.contains(m)) {
            subtrahends.append(m);
            m->bakeTransform();
        }
    }
    if (subtrahends.isEmpty()) {
        showHint(tr("Selected valid Model List is Empty!"));
        return;
    }

    // Without a solid among the base models nothing is left of the
    // subtraction: the record removes every operand, undoably.
    runBooleanRecord(base, subtrahends, OperationInfo::TypeBooleanSubtract, BooleanSubtraction);

    booleanMinusMode = false;
    emit signalSetCursor(0);
    emit signalBooleanOperationEnd(false);
}

void OperationManager::slotEndBooleanOperation(int booleanType, bool t)
{
    Q_UNUSED(t);
    emit signalButtonClicked(true);
    selectedModels();
    if (selection.size() < 2) {
        showHint(tr("there are at least two selected models"));
        return;
    }
    for (Model3D* m : selection)
        m->bakeTransform();

    int type = 0;
    switch (booleanType) {
    case BooleanUnion:
        type = OperationInfo::TypeBooleanUnion;
        break;
    case BooleanIntersection:
        type = OperationInfo::TypeBooleanIntersect;
        break;
    case BooleanSubtraction:
        type = OperationInfo::TypeBooleanSubtract;
        break;
    default:
        showHint(tr("unkown boolean type"));
        return;
    }

    const int holes = static_cast<int>(
        std::count_if(selection.begin(), selection.end(), [](Model3D* m) { return m->isHole(); }));
    if (booleanType != BooleanSubtraction && holes > 0) {
        showHint(tr("hole model is not permitted"));
        return;
    }
    if (booleanType == BooleanSubtraction && holes == 0) {
        showHint(tr("At least a hole model is required"));
        return;
    }
    if (booleanType == BooleanSubtraction && holes == selection.size()) {
        showHint(tr("At least a solid model is required"));
        return;
    }

    runBooleanRecord(selection, {}, type, booleanType);
}

bool OperationManager::runBooleanRecord(const QList<Model3D*>& operands,
                                        const QList<Model3D*>& extraHoles, int type,
                                        int operation)
{
    if (!booleanRecordFactory) {
        qCDebug(lcEditing) << "boolean operation unavailable";
        return false;
    }
    // Whatever fails inside the computation, nothing leaves this slot.
    try {
        std::shared_ptr<OperationInfo> record =
            booleanRecordFactory(scene, operands, extraHoles, type, operation);
        if (!record)
            return false;
        if (!record->redo())
            return false;
        pushRecord(record, false);
        publishSelection();
        return true;
    } catch (const std::exception& e) {
        qCDebug(lcEditing) << "boolean operation failed:" << e.what();
    } catch (...) {
        qCDebug(lcEditing) << "boolean operation failed";
    }
    showHint(tr("boolean operation failed"));
    return false;
}

}  // namespace ZEL
