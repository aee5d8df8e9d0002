#pragma once

#include "app/model/LayDownGeometry.h"
#include "app/view/SceneEditor.h"
#include "common/AABB.h"
#include "common/ModelPluginInfo.h"
#include "common/OMesh.h"
#include "common/Vec.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QRandomGenerator;

namespace ZEL {

class AlignBoundingBox;
class AlignDialog;
class CopyModelsDialog;
class Model3D;
class ModelGroupTree;
class ModelImporter;
class ModelScene;
class OperationInfo;
class SymmetrizeModelDialog;
class TransformerElement;

// The editing controller of the model scene. It decides what is selected,
// turns mouse and key input in the 3D view into selection, handle drags,
// rubber bands, import placement and keyboard commands, owns the transform
// handles and places them around the selection, runs the model operations
// and keeps the undo and redo lists of undo records.
//
// Undo convention: an operation applies its record once with redo, appends
// it to the undo list and clears the redo list; a handle drag or an import
// placement, whose change is already made, is pushed without redo. undo()
// and redo() move the newest record between the lists when it answers true
// and drop it when it answers false. The lists have no length limit.
//
// Models are never deleted by an operation or a record: removed, replaced
// and undone models stay children of the scene, invisible and out of
// picking, until clearMemory() deletes every invisible model (after
// emptying both lists, so no record outlives a model it names). The manager
// owns every group node of the document in `groups`.
//
// Exactly one exists per scene; it registers itself with the scene as its
// editor and publishes itself in `instance`. Made by the start-up code:
//     scene->operationManager = std::make_shared<OperationManager>(scene);
// GUI thread only; all connections are direct.
class OperationManager : public QObject, public SceneEditor {
    Q_OBJECT

public:
    // Pointer states.
    enum State { Idle = 0, RubberBand = 1, ElementDrag = 2, ImportPlacement = 3 };

    explicit OperationManager(ModelScene* scene);
    ~OperationManager() override;

    // The one manager of the program, set by the constructor.
    static OperationManager* instance;
    // The manager registered with scene, or null.
    static OperationManager* of(ModelScene* scene);

    // How the manager shows a message to the user (title, text, width,
    // height, icon path). By default a modal message box; the application
    // shell installs its themed one and tests a recorder. An empty handler
    // restores the default.
    using MessageHandler = std::function<void(const QString& title, const QString& text,
                                              int width, int height, const QString& iconPath)>;
    static void setMessageHandler(MessageHandler handler);
    // Shows text under the title "Hint" with the repair icon.
    void showHint(const QString& text, int width = 200, int height = 150);

    // How the manager finds a loaded plug-in object by its id (the plug-in
    // manager's findById); set by the main window. Without one no plug-in
    // is found and re-editing does nothing.
    using PluginLookup = std::function<QObject*(int id)>;
    static void setPluginLookup(PluginLookup lookup);
    // The plug-in's folder path, "./plugins/<Community|Trelsim|Tarvo>/key/key".
    static QString pluginFolderPath(QObject* plugin);

    // The boolean operations.
    enum BooleanKind { BooleanUnion = 0, BooleanIntersection = 1, BooleanSubtraction = 2 };
    // Makes the undo record of a boolean, not yet applied: operands are
    // sorted into solids and holes by their hole flags, extraHoles are
    // subtracted whatever their flags; type is the record type (7 union,
    // 6 intersection, 8 subtraction), operation the BooleanKind. A manager
    // made while none is set installs the boolean record
    // (BooleanModelsInfo::create); an empty factory makes a boolean pass its
    // checks and then do nothing.
    using BooleanRecordFactory = std::function<std::shared_ptr<OperationInfo>(
        ModelScene* scene, const QList<Model3D*>& operands, const QList<Model3D*>& extraHoles,
        int type, int operation)>;
    static void setBooleanRecordFactory(BooleanRecordFactory factory);

    // The random source of the rotating lay down (which of the equally
    // common face normals is taken); not owned. Null: the global generator.
    void setRandomSource(QRandomGenerator* source) { randomSource = source; }

    // The lay-down histogram (see LayDownGeometry, which does the work).
    static int normalKey(double nx, double ny);
    static void normalHistogram(Model3D* model, std::vector<int>& counts, AABB& box);
    static constexpr int kNormalKeySteps = LayDownGeometry::kNormalKeySteps;
    static constexpr int kNormalKeyCount = LayDownGeometry::kNormalKeyCount;
    static constexpr int kNormalKeyOffset = LayDownGeometry::kNormalKeyOffset;

    // --- event handler (pointer and key interaction) ---

    const char* name() override;
    int mouseMove(int x, int y) override;
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;
    int keyRelease(int* key, int modifiers) override;
    bool ignoresPresses() const override;

    // Moves the models of the current import with the mouse (a preset drag).
    void moveImporter(int x, int y);
    // The visible pickable model whose pick colour is at (x, y) in the pick
    // buffer of the last pick pass, or null.
    virtual Model3D* pickModelAt(int x, int y);
    // The visible pickable models with a vertex inside the window rectangle.
    virtual QList<Model3D*> modelsInRect(int x0, int y0, int x1, int y1);

    // --- queries and settings ---

    AABB selectionBox() const { return boundingBox; }
    Vec3 selectionCenter();
    // Refreshes `selection` from the scene and returns it.
    QList<Model3D*> selectedModels();
    AlignDialog* alignDialog() const { return alignPanel; }
    void setAdsorbEnabled(bool on);
    void setAdsorbStep(double step);
    void setAlignMode(bool on);
    void setParameterDialogOpen(bool open) { dialogOpen = open; }

    // Sorts the scene's selection into ungrouped models, wholly selected
    // root groups and members of partly selected groups.
    void analyzeSelection();
    // The node of `groups` that holds model directly, or null.
    ModelGroupTree* groupOfModel(Model3D* model) const;

    // --- drawing (SceneEditor) ---

    void updateTransformerElements() override;
    void drawTransformerElements() override;
    void drawSelectionRect() override;

    void emitElementTypeChanged(int type);
    void emitElementValueChanged(int type, int axis, double x, double y, double z, double scaleX,
                                 double scaleY, double scaleZ);

    // --- model operations ---

    // Removes every visible pickable model as one undoable step.
    void removeAllModels();
    // Re-splits the cracks of one model's mesh (at most ten passes) and
    // updates its normals; returns the number of passes made.
    static int repairModel(Model3D* model);
    // The copy array of the selection: counts cells along X, Y and Z (the
    // selection's own cell included) spaced by offsets. One record.
    void copySelection(Vec3 offsets, Vec3i counts);
    // Mirrored copies of `selection` in plane ("XY", "ZX" or "YZ") at
    // position along its normal axis. No record for an empty plane name.
    void mirrorSelection(const QString& plane, double position);

    // The same changes as the transform slots, without a record (live
    // previews).
    void applyMove(QList<Model3D*> models, Vec3 v);
    void applyRotate(QList<Model3D*> models, Vec3 center, Vec3 axis, double angle);
    void applyScale(QList<Model3D*> models, Vec3 fixed, Vec3 s);

    // Appends record to the undo list (after one redo when apply is set),
    // clears the redo list and announces both.
    void pushRecord(const std::shared_ptr<OperationInfo>& record, bool apply);

    // Shows the scene's true selection everywhere: refreshes `selection`
    // and its analysis, places the handles on it, ends the fast drawing of
    // new models (the outline rings come back; not during an import
    // placement, which draws fast until its release), and emits
    // signalModelsSelected with whether anything is selected (tool bar,
    // numeric panel, group enables, view repaint). Every operation that
    // changes the model list or the selection ends with it, the pointer
    // release included.
    void publishSelection();

    // --- fields ---

    bool locked = false;
    QList<ModelGroupTree*> selectedGroups;
    QList<Model3D*> partlySelectedModels;
    // Every group node of the document; owned, deleted by clearMemory.
    QList<ModelGroupTree*> groups;
    bool groupEnabled = false;
    bool ungroupEnabled = false;
    bool alignMode = false;
    int pressX = 0;
    int pressY = 0;
    int currentX = 0;
    int currentY = 0;
    bool pluginEditEnabled = true;
    QList<Model3D*> selection;
    QList<Model3D*> ungroupedSelection;
    QList<Model3D*> minusBaseModels;
    QList<Model3D*> alignReferenceModels;
    bool alignReferenceValid = true;
    AABB boundingBox;
    TransformerElement* activeElement = nullptr;
    // The transform handles in hit-test order; the free move element last.
    QList<std::shared_ptr<TransformerElement>> elements;
    ModelScene* scene = nullptr;
    int state = Idle;
    int transformMode = 0;
    std::shared_ptr<AlignBoundingBox> alignBox;
    AABB alignReferenceBox;
    bool waitingForAlignTarget = false;
    AlignDialog* alignPanel = nullptr;
    bool booleanMinusMode = false;
    int freeMoveMode = -1;
    bool adsorbEnabled = false;
    double adsorbStep = 0.0;
    QList<std::shared_ptr<OperationInfo>> undoList;
    QList<std::shared_ptr<OperationInfo>> redoList;
    std::shared_ptr<ModelImporter> importer;
    bool dialogOpen = false;

signals:
    void signalModelImoprt();
    void signalModelsSelected(bool t);
    void signalUndoable(bool t);
    void signalRedoable(bool t);
    void signalMousePressed();
    void signalChangeInfoText(QString text);
    void signalGroupEnable(bool t);
    void signalUngroupEnable(bool t);
    void signalBooleanOperationEnd(bool t);
    void signalSetCursor(int i);
    void signalSetAlignMode(bool);
    void signalElementValueChanged(int type, int axis, double x, double y, double z,
                                   double scaleX, double scaleY, double scaleZ);
    void signalElementTypeChanged(int type);
    void signalHideLabels();
    // Emitted by remove() and removeAllModels() before the models go, so
    // that an open panel ends first: a numeric preview on them is recorded
    // before their removal, and nothing stays open on models that are gone.
    void signalRemoving();
    void signalButtonClicked(bool isAlign);
    void signalAlignButtonClicked(bool pressed);
    void signalBeginImport(int);
    void signalImportProgress(int);
    // A file to open could not be read, or only in part: message names the
    // file and the reason, in words for the user.
    void signalFileProblem(QString message);

public slots:
    // Ctrl+A: selects every model and shows it (nothing while a plug-in
    // dialog is open). The view's Ctrl+A on the key's release and the
    // window's shortcut, on the keys going down, both come here.
    void selectAllModels();
    void slotAlignModels(bool t);
    void changeLockStatus();
    void change_plugin_enable_state(bool t);
    void slotSwitchTransform(int i);
    void groupSwitch();
    void slotCheckGroupable(bool t);
    void updateSelectedGroupAndModel();
    QList<Model3D*> toRootGroupModels(QList<Model3D*>& models);

    void undo();
    void redo();
    // Starts a new document: empties both lists and deletes every
    // invisible model and every group node, then (on the next turn of the
    // event loop, after the deferred deletions) gives the freed heap back
    // to the system (HeapTrim). Ignored while a handle drag or an import
    // placement is under way.
    void clearMemory();

    // Files and imports. slotOpenFile reads a mesh or project file into
    // new models. from 0: they follow the pointer until a release places
    // them, shown at once where the pointer stands over the view (else from
    // its first move over the view on); from 1: they are laid down at once
    // where the file has them.
    void slotOpenFile(QString filename, QColor color, int from);
    void slotOpenFile(QString filename, QColor color);
    void slot_load_file(QString filename, QColor color);
    // Writes the selected (onlySelected != 0) or all visible pickable
    // models; true when the file was written.
    bool slot_save_file(QString filename, int onlySelected);
    void slotAddMesh(std::shared_ptr<ZEL::OMesh> mesh, std::shared_ptr<ZEL::ModelPluginInfo> info,
                     QColor color, Scalar dsize);

    // Re-opens the one selected plug-in model in its plug-in, which
    // rebuilds the mesh in place; the model is then resized and dropped onto
    // the plate. An edit that leaves mesh and design as they were (the user
    // cancelled) leaves the model alone. Does nothing while an import is
    // being placed. Not undoable.
    void slotUpdatePluginModel();

    // Groups.
    void slotGroupModels();
    void slotUnGroupModels();
    void slotTotalUngroup();

    // Copies and mirror, called by the copy-array and mirror panels as they
    // end, with the panel itself (cancelled when is_ok is false; a null
    // panel counts as cancelled). Either way the dialog mode ends and
    // signalUndoable(true) and signalRedoable(false) are emitted.
    //
    // The copy array reads the panel's offsets and counts: counts are its
    // extra cells along X and Y (Z count 1), and the selection's own cell
    // is added, so copySelection gets counts + (1, 1, 0).
    void slotCopyModels(bool is_ok, CopyModelsDialog* dialog);
    // The mirror reads the panel's plane name ("XY", "ZX" or "YZ"; empty:
    // no record) and plane position on its normal axis, and mirrors
    // `selection` as mirrorSelection does.
    void slotSymmetrizeModels(bool is_ok, SymmetrizeModelDialog* dialog);

    // Parameter align: remember the selection as the reference, apply one
    // step of the align panel, end the alignment.
    void slotParameterAlignModels();
    void slot_parameter_align_models(Vec3 move_vec);
    void slotlParameterAlign(bool is_ok);

    // Lay down, colour, removal, repair.
    void slotMoveLayDown();
    void slotRotateLaydown();
    void slotRotateLayDownModelList(QList<Model3D*> list);
    void slotColorChanged(Vec4 color, bool make_hole) override;
    void remove();
    void slotFixModel();

    // Booleans. booleanType is a BooleanKind.
    void slotBeginBooleanMinusOperation(bool t);
    void slotEndBooleanMinusOperation();
    void slotEndBooleanOperation(int booleanType, bool t);

    // Transforms, each one record (nothing for an empty list).
    void slotTransformerMove(QList<Model3D*> model_list, Vec3 o);
    void slotTransformerRotate(QList<Model3D*> model_list, Vec3 fixed, Vec3 axis, Scalar angle);
    void slotTransformerScale(QList<Model3D*> model_list, Vec3 fixed, Vec3 s);

protected:
    // Builds the transform handles in hit-test order.
    void createElements();
    // The free move element (the last element), or null.
    TransformerElement* freeMoveElement() const;
    // Runs the scene's colour-id pass when a GL context is current.
    virtual void renderPickPass();

private:
    void forEachSnappingElement(const std::function<void(TransformerElement&)>& apply);
    void emitGroupEnables();
    void clearRedoList();
    void positionText(TransformerElement* element);
    void centreText();
    void drawSelectionFootprint();
    void drawAlignReferenceBox();
    static void drawDashedLine(const Vec3& a, const Vec3& b, double dash);
    void hookProjectReader(bool install);
    void startImport(const std::shared_ptr<ModelImporter>& newImporter);
    // The placement's move to where the pointer stands over the view, for
    // models that come without a move of the pointer (nothing when it is
    // not over the view).
    void followPointer();
    // Emits signalFileProblem when the importer's load read nothing from
    // the file, or only part of it.
    void reportReadProblem(const QString& filename);

    // Seams of components that join later: the snapping align box, the
    // align panel, the boolean-minus operation and re-editing in a plug-in.
    int alignBoxMode() const;
    void setAlignBoxMode(int mode);
    void setAlignBoxPlane(const QString& plane);
    bool alignSnapToPlane(Vec3& correction);
    void hideAlignGuide();
    void drawAlignGuide();
    void showAlignSnapGuide();
    void openAlignPanel();
    void endBooleanMinusOperation();
    void reopenSelectedInPlugin();

    // Makes, applies and pushes a boolean record; false when none was made
    // or its first redo refused.
    bool runBooleanRecord(const QList<Model3D*>& operands, const QList<Model3D*>& extraHoles,
                          int type, int operation);

    static MessageHandler messageHandler;
    static PluginLookup pluginLookup;
    static BooleanRecordFactory booleanRecordFactory;
    QRandomGenerator* randomSource = nullptr;
};

}  // namespace ZEL
