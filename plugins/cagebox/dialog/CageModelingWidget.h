#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QToolButton;

namespace ZEL {

class OMesh;
class QMesh;
class SceneCubeWidget;

namespace GUI {
class MainRenderWidget;
}
namespace SceneGraph {
class CageModelingNode;
}

namespace CageModeling {

class OperationManager;
class SideBarWidget;
class ToolBarWidget;

// The modal cage dialog: the tool panel on top (110 px), the view below
// it, the pick-mode panel on the right (52 px) and OK over Cancel in the
// bottom-right corner. OK applies the pending operation and keeps the
// surface (centred, scaled by 2) for resultMesh; Cancel, Escape and the
// close box keep nothing. Ctrl+Z undoes (not during a replay). Fixed
// pixel sizes and a 15-pixel font.
class CageModelingWidget : public QDialog {
    Q_OBJECT

public:
    explicit CageModelingWidget(QWidget* parent = nullptr);
    ~CageModelingWidget() override;

    // After OK: out becomes the kept surface with coordinates x 10, every
    // face as triangles fanned from its first corner. False (out
    // unchanged) without an accepted surface with faces.
    bool resultMesh(OMesh& out) const;

    std::shared_ptr<SceneGraph::CageModelingNode> node;
    std::shared_ptr<OperationManager> manager;
    ToolBarWidget* toolBar = nullptr;
    SideBarWidget* sideBar = nullptr;
    SceneCubeWidget* cubeOverlay = nullptr;
    GUI::MainRenderWidget* renderWidget = nullptr;
    QList<QToolButton*> dialogButtons;
    bool accepted = false;
    QMesh* result = nullptr;

public slots:
    void slotEnableSidebarButtons(int Operation);
    void slotUpdatesplitfaceui();
    void slotCommunicate(int a, int b, int c, QString s);
    void slotOk();
    void slotCancel();
    void slotDofocus();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
};

}  // namespace CageModeling
}  // namespace ZEL
