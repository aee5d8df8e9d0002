#pragma once

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <string>

class QButtonGroup;
class QProgressDialog;
class QToolButton;

namespace ZEL {
class ProgressTool;
namespace SceneGraph {
class SkeletonBallsNode;
}
namespace GUI {
class MainRenderWidget;
}
namespace BMesh {

class OperationManager;
struct SurfaceResult;

// The skeleton dialog: tool bar (New, SaveMesh, Undo, Replay, Symmetry and
// the four operations), the 3D view, OK and Cancel. OK generates the mesh
// into the scene node and closes; when generation fails (out of memory, a
// skeleton too detailed, nothing to polygonise) the dialog says so and
// stays open with the skeleton. Cancel, Escape and the window's close button
// leave no mesh, also after SaveMesh generated one. SaveMesh (and Ctrl+S) generates the mesh and writes it as OBJ
// where the user says, the save dialog starting at "../../" (which the
// program's save dialog takes as the user's documents); success shows the
// program's message box (MessageSink), a failure showMessage, and a
// skeleton that gives no surface "Please Generate Mesh First!".
class BMeshWidget : public QDialog {
    Q_OBJECT
public:
    explicit BMeshWidget(QWidget* parent = nullptr);
    ~BMeshWidget() override;

    SceneGraph::SkeletonBallsNode& sceneNode() const { return *node; }
    OperationManager& operationManager() const { return *manager; }
    GUI::MainRenderWidget* view() const { return renderWidget; }
    bool isAccepted() const { return accepted; }
    const QList<QToolButton*>& toolButtons() const { return toolBarButtons; }
    QButtonGroup* operations() const { return operationGroup; }
    const QList<QToolButton*>& confirmationButtons() const { return confirmButtons; }

    // What the user is told about a skeleton with more balls, nodes and
    // inner balls together, than a surface can be built from, or whose
    // surface would have too many triangles.
    static QString tooDetailedMessage();

    // How the dialog tells the user something (a message box unless
    // replaced, e.g. by tests).
    std::function<void(const QString& title, const QString& text)> showMessage;
    // Asks where to save the mesh, starting at folder (relative: in the
    // user's documents, SaveDialog::startFolder); empty when the user
    // cancelled (the save dialog unless replaced, e.g. by tests).
    std::function<QString(const QString& folder)> chooseMeshFile;

public slots:
    void slotOperationChanged(int op_type);
    void slotOperationToggled(int id, bool t);
    void slotCheckOperationState(bool t, int type);
    void slotSymmetryStateToggled(bool t);
    void slotViewChanged(int view_type);
    void slotViewToggled(int id, bool t);
    void slotReplay();
    void slotUndo();
    void slotNewProject();
    void slotSaveMesh();
    void slot_ok();
    void slot_cancel();
    // Escape: ends exec without a result, like Cancel.
    void reject() override;
    void slotInitProgress(int maxSize, std::string progressName);
    void slotSetProgressPos(int pos);
    void slotFinishProgress();
    void slot_show_xy_workplane(bool t);
    void slot_show_yz_workplane(bool t);
    void slot_show_xz_workplane(bool t);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildButtons();
    void buildLayout();
    void clearGeneratedMesh();
    // Builds the surface into the scene node; when that fails, tells the
    // user why under title, with emptyText for a skeleton that gives no
    // surface.
    SurfaceResult buildSurface(const QString& title, const QString& emptyText);

    GUI::MainRenderWidget* renderWidget = nullptr;
    std::shared_ptr<SceneGraph::SkeletonBallsNode> node;
    std::shared_ptr<OperationManager> manager;
    QProgressDialog* progressDialog = nullptr;
    ProgressTool* progressTool = nullptr;
    QList<QToolButton*> toolBarButtons;
    QList<QToolButton*> confirmButtons;
    QButtonGroup* operationGroup = nullptr;
    bool accepted = false;
};

}  // namespace BMesh
}  // namespace ZEL
