// The operation manager: construction, selection analysis, undo and redo,
// clearing the document, handle placement and the model operations. The
// pointer and key interaction is in OperationManagerInput.cpp, the drawing
// in OperationManagerDraw.cpp.

#include "app/editing/OperationManager.h"

#include <functional>

#include "app/editing/AlignBoundingBox.h"
#include "app/editing/AlignDialog.h"
#include "app/editing/BooleanModelsInfo.h"
#include "app/editing/ColorChangedInfo.h"
#include "app/editing/EditorWidgetHooks.h"
#include "app/editing/CopyModelsInfo.h"
#include "app/editing/GroupModelsInfo.h"
#include "app/editing/RemoveModelsInfo.h"
#include "app/editing/SymmetrizeModelsInfo.h"
#include "app/editing/TransformerElement.h"
#include "app/editing/TransformerInfo.h"
#include "app/editing/TransformerMoveElement.h"
#include "app/editing/TransformerMoveUpElement.h"
#include "app/editing/TransformerMoveXElement.h"
#include "app/editing/TransformerMoveYElement.h"
#include "app/editing/TransformerRotateElement.h"
#include "app/editing/TransformerScaleElment.h"
#include "app/editing/UnGroupModelsInfo.h"
#include "app/editing/MeshModelImporter.h"
#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"
#include "app/editing/ModelImportInfo.h"
#include "app/editing/ModelImporter.h"
#include "app/editing/OperationInfo.h"
#include "app/model/Parser.h"
#include "app/model/ParserTvm.h"
#include "app/model/Parsers.h"
#include "app/view/ModelScene.h"
#include "common/HeapTrim.h"

#include <QMessageBox>
#include <QSet>

namespace ZEL {

// Set by each constructor, so the manager made last is the one published; the destructor clears it
// only while it still points to that manager.
OperationManager* OperationManager::instance = nullptr;
// Empty until setMessageHandler installs one; while empty, showHint falls back to a modal
// QMessageBox.
OperationManager::MessageHandler OperationManager::messageHandler;

namespace {

// A total ungroup dissolves one level per step; no real document is nested
// anywhere near this deep.
constexpr int kMaxUngroupLevels = 1000;

}  // namespace

// --- construction ---

OperationManager::OperationManager(ModelScene* scene) : QObject(nullptr), scene(scene)
{
    alignBox = std::make_shared<AlignBoundingBox>(scene, nullptr);
    // A later manager overwrites this, so `instance` always names the newest one.
    instance = this;
    // Only an empty factory is replaced: one set through setBooleanRecordFactory before any
    // manager is made is kept.
    if (!booleanRecordFactory)
        booleanRecordFactory = &BooleanModelsInfo::create;
    // Without a scene the manager registers nowhere and hooks no reader, yet it still builds its
    // handles below.
    if (scene) {
        scene->editor = this;
        hookProjectReader(true);
        EditorWidgetHooks::install(this);
    }
    // The handles must exist before slotSwitchTransform, which shows them by index; mode 0 shows
    // indices 0 to 15, all sixteen.
    createElements();
    slotSwitchTransform(0);
    // Every signalModelsSelected re-runs the group analysis, so each publishSelection also
    // refreshes the group and ungroup enables.
    connect(this, &OperationManager::signalModelsSelected, this,
            &OperationManager::slotCheckGroupable);
}

OperationManager::~OperationManager()
{
    // activeElement points into `elements`, so it is cleared before the handles are released.
    activeElement = nullptr;
    importer.reset();
    redoList.clear();
    undoList.clear();
    alignBox.reset();
    elements.clear();
    // A panel without a parent (no main window) is nobody else's.
    if (alignPanel && !alignPanel->parent())
        delete alignPanel;
    alignPanel = nullptr;

    // The group nodes die with the manager. Models that outlive it (they
    // belong to the scene) must not keep pointers to them.
    if (scene) {
        // A set gives a constant-time membership test for each model below.
        const QSet<ModelGroupTree*> nodes(groups.begin(), groups.end());
        // findChildren searches recursively and finds hidden and unpickable models too, not only
        // the pickable ones getModels returns.
        for (Model3D* m : scene->findChildren<Model3D*>()) {
            if (nodes.contains(m->getGroup()))
                m->setGroup(nullptr);
        }
        // Unhooked before the nodes are deleted, so the project reader no longer appends to
        // `groups`.
        hookProjectReader(false);
        EditorWidgetHooks::remove(this);
        if (scene->editor == this)
            scene->editor = nullptr;
    }
    // The nodes are deleted only after every model has dropped its pointer to them.
    qDeleteAll(groups);
    groups.clear();
    if (instance == this)
        instance = nullptr;
}

OperationManager* OperationManager::of(ModelScene* scene)
{
    // Null when the scene's editor is another kind of SceneEditor or none at all.
    return scene ? dynamic_cast<OperationManager*>(scene->editor) : nullptr;
}

// Only ParserTvm readers are touched; qobject_cast gives null for every other parser, which is
// skipped.
void OperationManager::hookProjectReader(bool install)
{
    if (!scene || !scene->parsers)
        return;
    for (Parser* parser : scene->parsers->parserList()) {
        auto* tvm = qobject_cast<ParserTvm*>(parser);
        if (!tvm)
            continue;
        if (install) {
            // Groups read from project files belong to the document.
            if (!tvm->groups)
                tvm->groups = &groups;
            if (!tvm->takePickId) {
                ModelScene* s = scene;
                // Each call returns the counter, then increments it: a counter of 7 gives id 7 and
                // leaves 8, so read models continue the scene's own id sequence.
                tvm->takePickId = [s]() { return s->idCounter++; };
            }
        } else if (tvm->groups == &groups) {
            tvm->groups = nullptr;
        }
    }
}

void OperationManager::createElements()
{
    // Hit-test order: the nine scale handles, the three rotate rings, the
    // Z, X and Y arrows and, last, the free move element.
    const Vec4 black(0.0, 0.0, 0.0, 1.0);
    const Vec3 sides[4] = {Vec3(-1, 0, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    // Side i gives two elements, at indices 2i and 2i+1; the second takes the next side in the
    // cycle, e.g. i = 3 pairs (0,1,0) with (-1,0,0). Index 8 is the top handle, 9 to 11 the rings
    // about Z, Y and X, 12 to 14 the arrows and 15 the free move element.
    for (int i = 0; i < 4; ++i) {
        elements.append(std::make_shared<TransformerScaleElment>(scene, this, sides[i], black));
        elements.append(
            std::make_shared<TransformerScaleElment>(scene, this, sides[i], sides[(i + 1) % 4]));
    }
    elements.append(std::make_shared<TransformerScaleElment>(scene, this, Vec3(0, 0, 1), black));
    elements.append(std::make_shared<TransformerRotateElement>(scene, this, Vec3(0, 0, 1)));
    elements.append(std::make_shared<TransformerRotateElement>(scene, this, Vec3(0, 1, 0)));
    elements.append(std::make_shared<TransformerRotateElement>(scene, this, Vec3(1, 0, 0)));
    elements.append(std::make_shared<TransformerMoveUpElement>(scene, this, Vec3(0, 0, 1)));
    elements.append(std::make_shared<TransformerMoveXElement>(scene, this, Vec3(1, 0, 0)));
    elements.append(std::make_shared<TransformerMoveYElement>(scene, this, Vec3(0, -1, 0)));
    elements.append(std::make_shared<TransformerMoveElement>(scene, this));
}

TransformerElement* OperationManager::freeMoveElement() const
{
    // The free move element is appended last, so the last element is it.
    return elements.isEmpty() ? nullptr : elements.last().get();
}

const char* OperationManager::name()
{
    return "Tarvo:OperationManager";
}

// --- messages ---

void OperationManager::setMessageHandler(MessageHandler handler)
{
    // Moving in an empty function makes the test in showHint false, so the default box comes back.
    messageHandler = std::move(handler);
}

void OperationManager::showHint(const QString& text, int width, int height)
{
    const QString title = tr("Hint");
    const QString icon = QStringLiteral(":/toolbar/fix");
    if (messageHandler) {
        messageHandler(title, text, width, height, icon);
        return;
    }
    // exec blocks until the user closes the box; the size comes from the caller, 200 by 150 by
    // default.
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.resize(width, height);
    box.exec();
}

// --- queries and settings ---

Vec3 OperationManager::selectionCenter()
{
    // The box is rebuilt first, so the centre follows models moved since the last refresh.
    updateTransformerElements();
    return (boundingBox.min + boundingBox.max) / 2.0;
}

QList<Model3D*> OperationManager::selectedModels()
{
    // Without a scene the cached selection is emptied.
    selection = scene ? scene->getModels(true) : QList<Model3D*>();
    return selection;
}

void OperationManager::forEachSnappingElement(const std::function<void(TransformerElement&)>& apply)
{
    // Scale handles and move handles snap; the rotate rings (9 to 11) do not.
    for (int i = 0; i < elements.size(); ++i)
        if ((i <= 8 || i >= 12) && elements.at(i))
            apply(*elements.at(i));
}

void OperationManager::setAdsorbEnabled(bool on)
{
    adsorbEnabled = on;
    forEachSnappingElement([on](TransformerElement& e) { e.setAdsorbEnabled(on); });
    // Passed on to ModelImporter as well, so imports snap with the same setting as the handles.
    ModelImporter::setAdsorb(on);
}

void OperationManager::setAdsorbStep(double step)
{
    adsorbStep = step;
    forEachSnappingElement([step](TransformerElement& e) { e.setAdsorbStep(step); });
    ModelImporter::setAdsorbStep(step);
}

void OperationManager::setAlignMode(bool on)
{
    alignMode = on;
    emit signalSetAlignMode(on);
}

void OperationManager::slotAlignModels(bool t)
{
    // The mode is set on the published manager, which need not be this one;
    // signalAlignButtonClicked is emitted from this one.
    if (instance) {
        instance->alignMode = t;
        emit instance->signalSetAlignMode(t);
    }
    emit signalAlignButtonClicked(t);
}

void OperationManager::changeLockStatus()
{
    locked = !locked;
}

void OperationManager::change_plugin_enable_state(bool t)
{
    pluginEditEnabled = t;
}

void OperationManager::slotSwitchTransform(int i)
{
    transformMode = i;
    const int n = elements.size();
    // Every element but the last is hidden, so the free move element keeps whatever visibility it
    // had.
    for (int k = 0; k + 1 < n; ++k)
        elements.at(k)->setVisible(false);
    auto show = [&](int from, int to) {
        for (int k = from; k <= to && k < n; ++k)
            elements.at(k)->setVisible(true);
    };
    // 1 shows the arrows and the free move element, 2 the three rings, 3 the nine scale handles;
    // any other mode shows none of the indexed ranges.
    switch (i) {
    case 0:
        show(0, 15);
        break;
    case 1:
        show(12, 15);
        break;
    case 2:
        show(9, 11);
        break;
    case 3:
        show(0, 8);
        break;
    default:
        break;
    }
}

// --- selection analysis ---

void OperationManager::analyzeSelection()
{
    // Example: A is ungrouped, and B and C are selected from root R whose members are B, C and D.
    // R is then partly selected, giving ungroupedSelection {A}, partlySelectedModels {B, C} and no
    // selectedGroups.
    ungroupedSelection.clear();
    selectedGroups.clear();
    partlySelectedModels.clear();
    if (!scene)
        return;

    QList<Model3D*> grouped;
    QList<ModelGroupTree*> roots;
    for (Model3D* m : scene->getModels(true)) {
        ModelGroupTree* root = m->rootGroup();
        if (!root) {
            ungroupedSelection.append(m);
            continue;
        }
        grouped.append(m);
        if (!roots.contains(root))
            roots.append(root);
    }

    QList<ModelGroupTree*> partlySelected;
    for (ModelGroupTree* root : roots) {
        QList<Model3D*> members;
        root->collectModels(members, false);
        // A root counts as wholly selected only when every member collected from it is among the
        // selected grouped models.
        bool all = true;
        for (Model3D* member : members) {
            if (!grouped.contains(member)) {
                all = false;
                break;
            }
        }
        if (all)
            selectedGroups.append(root);
        else
            partlySelected.append(root);
    }
    for (Model3D* m : grouped) {
        if (partlySelected.contains(m->rootGroup()))
            partlySelectedModels.append(m);
    }
}

void OperationManager::emitGroupEnables()
{
    // Ungroup needs one whole group or one partly selected member. Group needs two units, a whole
    // group counting as one: one ungrouped model plus one whole group gives 2, so it is enabled; a
    // single whole group gives 1, so it is not. Partly selected models do not count towards
    // grouping.
    const bool ungroup = selectedGroups.size() + partlySelectedModels.size() > 0;
    const bool group = ungroupedSelection.size() + selectedGroups.size() > 1;
    ungroupEnabled = ungroup;
    groupEnabled = group;
    emit signalUngroupEnable(ungroup);
    emit signalGroupEnable(group);
}

void OperationManager::slotCheckGroupable(bool t)
{
    // False means nothing is selected: both actions are disabled without running the analysis, and
    // the analysis lists keep their last contents.
    if (t) {
        analyzeSelection();
        emitGroupEnables();
    } else {
        ungroupEnabled = false;
        groupEnabled = false;
        emit signalUngroupEnable(false);
        emit signalGroupEnable(false);
    }
}

ModelGroupTree* OperationManager::groupOfModel(Model3D* model) const
{
    // A linear search; the first node that holds the model is returned.
    for (ModelGroupTree* node : groups) {
        if (node->containsModel(model))
            return node;
    }
    return nullptr;
}

void OperationManager::groupSwitch()
{
    if (!scene)
        return;
    // The first call fills the list with the direct nodes of the selected models. Each later call
    // replaces a group with its parent, unless it has none or that parent is already in the new
    // list; then the group itself is kept.
    if (selectedGroups.isEmpty()) {
        for (Model3D* m : scene->getModels(true)) {
            ModelGroupTree* node = groupOfModel(m);
            if (node && !selectedGroups.contains(node))
                selectedGroups.append(node);
        }
        return;
    }
    QList<ModelGroupTree*> next;
    for (ModelGroupTree* g : selectedGroups) {
        if (!g->parent || next.contains(g->parent))
            next.append(g);
        else
            next.append(g->parent);
    }
    selectedGroups = next;
}

QList<Model3D*> OperationManager::toRootGroupModels(QList<Model3D*>& models)
{
    // The input models come first in their order; the members of their roots that are missing from
    // the input follow. The input list itself is not changed.
    QList<Model3D*> result = models;
    QList<ModelGroupTree*> roots;
    for (Model3D* m : models) {
        // Null entries find no root but stay in the result.
        ModelGroupTree* root = m ? m->rootGroup() : nullptr;
        if (root && !roots.contains(root))
            roots.append(root);
    }
    for (ModelGroupTree* root : roots) {
        QList<Model3D*> members;
        root->collectModels(members, true);
        for (Model3D* member : members) {
            if (!result.contains(member))
                result.append(member);
        }
    }
    return result;
}

void OperationManager::updateSelectedGroupAndModel()
{
    ungroupedSelection.clear();
    selectedGroups.clear();
    // This works from the cached `selection`, not from the scene, and leaves partlySelectedModels
    // unchanged.
    for (Model3D* m : selection) {
        if (ModelGroupTree* root = m->rootGroup()) {
            if (!selectedGroups.contains(root))
                selectedGroups.append(root);
        } else {
            ungroupedSelection.append(m);
        }
    }
}

// --- undo and redo ---

void OperationManager::clearRedoList()
{
    redoList.clear();
}

void OperationManager::pushRecord(const std::shared_ptr<OperationInfo>& record, bool apply)
{
    if (!record)
        return;
    if (apply)
        record->redo();
    undoList.append(record);
    clearRedoList();
    emit signalUndoable(true);
    emit signalRedoable(false);
}

void OperationManager::undo()
{
    emit signalButtonClicked(false);
    if (undoList.isEmpty())
        return;
    // The record leaves the list before undo runs; when undo answers false it is not put back, so
    // it is gone.
    std::shared_ptr<OperationInfo> record = undoList.takeLast();
    if (record->undo()) {
        // The selection is emptied before publishing, so after an undo the handles are hidden and
        // signalModelsSelected carries false.
        if (scene)
            scene->deselectAll();
        redoList.append(record);
        emit signalRedoable(true);
        publishSelection();
    }
    // signalUndoable(false) follows only once the list is empty, even when this undo was refused.
    if (undoList.isEmpty())
        emit signalUndoable(false);
}

void OperationManager::redo()
{
    emit signalButtonClicked(false);
    if (redoList.isEmpty())
        return;
    std::shared_ptr<OperationInfo> record = redoList.takeLast();
    // Mirrors undo: a refused redo drops the record, and signalRedoable(false) follows only once
    // the list is empty.
    if (record->redo()) {
        if (scene)
            scene->deselectAll();
        undoList.append(record);
        emit signalUndoable(true);
        publishSelection();
    }
    if (redoList.isEmpty())
        emit signalRedoable(false);
}

void OperationManager::clearMemory()
{
    // A handle drag or an import placement still moves models that this
    // would delete; the command waits until it has ended.
    if (state == ElementDrag || state == ImportPlacement)
        return;
    if (!scene)
        return;

    redoList.clear();
    undoList.clear();

    // removeAllModels pushes its own removal record onto the undo list; the second clearing drops
    // it too, so no record names a model deleted below.
    removeAllModels();
    redoList.clear();
    undoList.clear();

    // Nothing may keep a pointer to a model or node deleted below.
    activeElement = nullptr;
    importer.reset();
    selection.clear();
    ungroupedSelection.clear();
    partlySelectedModels.clear();
    selectedGroups.clear();
    minusBaseModels.clear();
    alignReferenceModels.clear();
    alignReferenceBox = AABB();
    waitingForAlignTarget = false;

    for (Model3D* m : scene->findChildren<Model3D*>()) {
        if (!m->isVisible()) {
            // Detached from the scene before deletion; this takes both the models removeAllModels
            // just hid and those hidden earlier by undone or replaced records.
            m->setParent(nullptr);
            delete m;
        }
    }
    // Survivors (visible but out of picking) lose their groups, which go now.
    for (Model3D* m : scene->findChildren<Model3D*>())
        m->setGroup(nullptr);
    qDeleteAll(groups);
    groups.clear();

    publishSelection();
    emit signalUndoable(false);
    emit signalRedoable(false);

    // The heap freed by all this goes back to the system once the models
    // deleted later (those the undo records held) are gone too.
    QMetaObject::invokeMethod(
        this, [] { HeapTrim::giveBackFreeMemory(); }, Qt::QueuedConnection);
}

// --- handles ---

void OperationManager::publishSelection()
{
    if (!scene)
        return;
    // Re-read from the scene, so models hidden or deselected by a record are dropped from the
    // cache.
    selection = scene->getModels(true);
    updateTransformerElements();
    // New models switch the scene to its fast drawing; an operation that
    // made them is over, so the view draws in full again.
    if (state != ImportPlacement)
        scene->renderMode = 1;
    // Through the connection made in the constructor this also runs slotCheckGroupable.
    emit signalModelsSelected(!selection.isEmpty());
}

void OperationManager::updateTransformerElements()
{
    // The box is the union of the boxes of the selected models; empty boxes are skipped. When none
    // is left, every handle is hidden; otherwise every handle is shown and sized, whatever the
    // transform mode.
    boundingBox = AABB();
    if (scene) {
        for (Model3D* m : scene->getModels(true)) {
            const AABB box = m->boundingBox();
            if (!box.empty)
                boundingBox.extend(box);
        }
    }
    for (const auto& element : elements) {
        if (boundingBox.empty) {
            element->setVisible(false);
        } else {
            element->setVisible(true);
            element->setBox(boundingBox.min, boundingBox.max);
        }
    }
}

void OperationManager::emitElementTypeChanged(int type)
{
    emit signalElementTypeChanged(type);
}

void OperationManager::emitElementValueChanged(int type, int axis, double x, double y, double z,
                                               double scaleX, double scaleY, double scaleZ)
{
    emit signalElementValueChanged(type, axis, x, y, z, scaleX, scaleY, scaleZ);
}

// --- files and imports ---

void OperationManager::startImport(const std::shared_ptr<ModelImporter>& newImporter)
{
    importer = newImporter;
}

void OperationManager::reportReadProblem(const QString& filename)
{
    if (!importer || !scene || !scene->parsers)
        return;
    // Cases: no models and None or PartlyRead report NoFaces; no models and another problem report
    // that problem; some models and PartlyRead report PartlyRead; some models and any other
    // problem report nothing.
    ReadProblem::Kind problem = scene->parsers->lastProblem();
    if (importer->getModels().isEmpty()) {
        if (problem == ReadProblem::None || problem == ReadProblem::PartlyRead)
            problem = ReadProblem::NoFaces;
    } else if (problem != ReadProblem::PartlyRead) {
        return;
    }
    emit signalFileProblem(ReadProblem::message(filename, problem));
}

void OperationManager::slotOpenFile(QString filename, QColor color, int from)
{
    // Emitted first, even when there is no scene.
    emit signalModelImoprt();
    if (!scene)
        return;
    startImport(ModelImporter::forFile(filename, color, scene));
    emit signalButtonClicked(false);
    if (!importer)
        return;
    importer->load();
    reportReadProblem(filename);
    if (from == 0) {
        // The state is set before publishSelection, so the fast drawing of the new models is kept
        // during the placement.
        state = ImportPlacement;
    } else if (from == 1) {
        // Laid down at once, where it was loaded: without a placement the
        // models would otherwise stay hidden.
        importer->showModels();
        // The lay down pushes a move record; no import record is pushed on this path.
        slotMoveLayDown();
    }
    publishSelection();
    if (state == ImportPlacement)
        followPointer();
}

void OperationManager::slotOpenFile(QString filename, QColor color)
{
    slotOpenFile(filename, color, 0);
}

void OperationManager::slot_load_file(QString filename, QColor color)
{
    if (!scene)
        return;
    startImport(ModelImporter::forFile(filename, color, scene));
    if (!importer)
        return;
    // The whole import happens in this call: the record is pushed without redo because load and
    // show already put the models in the scene, and the importer is dropped.
    importer->setRecenter(true);
    importer->load();
    reportReadProblem(filename);
    importer->showModels();
    if (std::shared_ptr<ModelImportInfo> record = importer->finish())
        pushRecord(record, false);
    importer.reset();
    publishSelection();
}

bool OperationManager::slot_save_file(QString filename, int onlySelected)
{
    if (!scene || !scene->parsers)
        return false;
    // A nonzero onlySelected writes the selection; zero writes every visible pickable model.
    return scene->parsers->write(filename, scene->getModels(onlySelected != 0));
}

void OperationManager::slotAddMesh(std::shared_ptr<OMesh> mesh,
                                   std::shared_ptr<ModelPluginInfo> info, QColor color,
                                   Scalar dsize)
{
    if (!scene)
        return;
    startImport(std::make_shared<MeshModelImporter>(std::move(mesh), std::move(info), color,
                                                    dsize, scene));
    // Unlike a file, a mesh is loaded without a read-problem check and goes straight into
    // placement.
    importer->load();
    state = ImportPlacement;
    publishSelection();
}

void OperationManager::followPointer()
{
    int x = 0, y = 0;
    // pointerInView fills x and y; mouseMove then runs as if the pointer had moved there.
    if (scene && scene->pointerInView(x, y))
        mouseMove(x, y);
}

void OperationManager::moveImporter(int x, int y)
{
    if (importer)
        importer->follow(x, y);
}

// --- groups ---

void OperationManager::slotGroupModels()
{
    auto record = std::make_shared<GroupModelsInfo>(scene, groups.size(), selectedGroups,
                                                    ungroupedSelection, partlySelectedModels);
    record->setType(OperationInfo::TypeGroup);
    // The new node joins `groups`, which then owns it, only when the first redo succeeded; the
    // record is pushed without a second redo.
    if (record->redo()) {
        pushRecord(record, false);
        groups.append(record->group);
        record->groupAdopted = true;
    }
    analyzeSelection();
    emitGroupEnables();
}

void OperationManager::slotUnGroupModels()
{
    auto record = std::make_shared<UnGroupModelsInfo>(scene, selectedGroups, partlySelectedModels);
    record->setType(OperationInfo::TypeUngroup);
    if (record->redo())
        pushRecord(record, false);
    analyzeSelection();
    emitGroupEnables();
}

void OperationManager::slotTotalUngroup()
{
    // Each call re-analyzes the selection and recomputes ungroupEnabled, so the loop ends when
    // nothing grouped is left or the cap is reached; each level leaves its own undo record.
    for (int level = 0; ungroupEnabled && level < kMaxUngroupLevels; ++level)
        slotUnGroupModels();
}

// --- copies ---

void OperationManager::copySelection(Vec3 offsets, Vec3i counts)
{
    if (!scene)
        return;
    auto record = std::make_shared<CopyModelsInfo>(scene, offsets, counts);
    for (Model3D* m : scene->getModels(true))
        record->addModel(m);
    // Deselected before the record's redo, so publishSelection shows what the redo selects.
    scene->deselectAll();
    pushRecord(record, true);
    publishSelection();
}

void OperationManager::mirrorSelection(const QString& plane, double position)
{
    if (!scene)
        return;
    if (!plane.isEmpty()) {
        auto record = std::make_shared<SymmetrizeModelsInfo>(scene);
        record->planeName = plane;
        record->planePosition = position;
        // The cached `selection` is used, not a fresh scene query.
        for (Model3D* m : selection)
            record->addModel(m);
        scene->deselectAll();
        pushRecord(record, true);
    }
    publishSelection();
}

// --- lay down, colour, removal ---

void OperationManager::slotMoveLayDown()
{
    updateTransformerElements();
    if (boundingBox.empty || !scene)
        return;
    // Lowers or raises the selection so that its lowest point sits at z = 0: a minimum z of 12.5
    // moves by (0, 0, -12.5), a minimum of -3 lifts it by 3.
    slotTransformerMove(scene->getModels(true), Vec3(0.0, 0.0, -boundingBox.min.raw(2)));
}

void OperationManager::slotColorChanged(Vec4 color, bool make_hole)
{
    auto record = std::make_shared<ColorChangedInfo>(scene);
    record->makeHole = make_hole;
    record->newColor = color;
    for (Model3D* m : selection)
        record->addModel(m);
    // Taken after the models are added and before the redo in pushRecord changes them, so undo can
    // restore the old colours and hole flags.
    record->captureOldState();
    pushRecord(record, true);
}

void OperationManager::remove()
{
    if (!scene)
        return;
    // Emitted before the record is built, so an open panel ends while the models are still
    // selected.
    emit signalRemoving();
    auto record = std::make_shared<RemoveModelsInfo>(scene);
    for (Model3D* m : scene->getModels(true))
        record->addModel(m);
    // pushRecord's steps, but publishSelection comes before the undo and redo signals so the
    // handles leave the removed models first.
    record->redo();
    undoList.append(record);
    clearRedoList();
    // The handles leave the removed models.
    publishSelection();
    emit signalUndoable(true);
    emit signalRedoable(false);
}

void OperationManager::removeAllModels()
{
    if (!scene)
        return;
    emit signalRemoving();
    auto record = std::make_shared<RemoveModelsInfo>(scene);
    // getModels(false) takes every visible pickable model, not just the selected ones.
    for (Model3D* m : scene->getModels(false))
        record->addModel(m);
    record->redo();
    undoList.append(record);
    clearRedoList();
    publishSelection();
    emit signalUndoable(true);
    emit signalRedoable(false);
}

// --- transforms ---

void OperationManager::slotTransformerMove(QList<Model3D*> model_list, Vec3 o)
{
    // An empty list makes no record.
    if (model_list.isEmpty())
        return;
    auto record = std::make_shared<TransformerInfo>(scene);
    record->setKind(TransformerInfo::KindMove);
    record->moveVector = o;
    for (Model3D* m : model_list)
        record->addModel(m);
    pushRecord(record, true);
}

void OperationManager::slotTransformerRotate(QList<Model3D*> model_list, Vec3 fixed, Vec3 axis,
                                             Scalar angle)
{
    if (model_list.isEmpty())
        return;
    auto record = std::make_shared<TransformerInfo>(scene);
    record->setKind(TransformerInfo::KindRotate);
    record->center = fixed;
    record->axis = axis;
    record->angle = angle;
    for (Model3D* m : model_list) {
        // Each model's bounding box is refreshed before the record takes it.
        m->computeBoundingBox();
        record->addModel(m);
    }
    pushRecord(record, true);
}

void OperationManager::slotTransformerScale(QList<Model3D*> model_list, Vec3 fixed, Vec3 s)
{
    if (model_list.isEmpty())
        return;
    auto record = std::make_shared<TransformerInfo>(scene);
    record->setKind(TransformerInfo::KindScale);
    record->center = fixed;
    record->scaleVector = s;
    for (Model3D* m : model_list)
        record->addModel(m);
    pushRecord(record, true);
}

void OperationManager::applyMove(QList<Model3D*> models, Vec3 v)
{
    // No bounding box is recomputed here, unlike rotate and scale below.
    for (Model3D* m : models)
        m->moveBy(v);
}

void OperationManager::applyRotate(QList<Model3D*> models, Vec3 center, Vec3 axis, double angle)
{
    for (Model3D* m : models) {
        // The box is recomputed after each rotation, so the handles can be placed from it.
        m->rotate(center, axis, angle);
        m->computeBoundingBox();
    }
}

void OperationManager::applyScale(QList<Model3D*> models, Vec3 fixed, Vec3 s)
{
    for (Model3D* m : models) {
        m->scaleAbout(fixed, s);
        m->computeBoundingBox();
    }
}

}  // namespace ZEL
