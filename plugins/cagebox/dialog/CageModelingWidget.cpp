/*
 * The dialog owns a CageModelingNode and an OperationManager built on it, and gives the view, tool
 * panel and pick-mode panel plain pointers to them. The two panels do not know each other, so
 * tool-panel signals pass through this dialog's slots to the side bar and the view. OK ends any
 * running replay, applies pending work and keeps a plain pointer to the centred surface, which
 * resultMesh later copies out as triangles; Cancel clears that pointer. The destructor empties the
 * node's handlers before the shared pointers let go of the node and the manager.
 */
#include "plugins/cagebox/dialog/CageModelingWidget.h"

#include "plugins/scenegraph/MainRenderWidget.h"

#include "common/OMesh.h"
#include "common/widgets3d/CubeWidget.h"
#include "common/widgets3d/SceneCubeWidget.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/dialog/SceneGraphCubeCamera.h"
#include "plugins/cagebox/dialog/SideBarWidget.h"
#include "plugins/cagebox/dialog/ToolBarWidget.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QToolButton>

#include <vector>

// The pictures live in a static library: register them once (at global
// scope, as the resource's own functions are global).
static void initCageboxResources()
{
    Q_INIT_RESOURCE(cagebox);
}

namespace ZEL {
namespace CageModeling {

namespace {
constexpr int PanelWidth = 52;
constexpr int ToolBarHeight = 110;
}  // namespace

CageModelingWidget::CageModelingWidget(QWidget* parent)
    : QDialog(parent), node(std::make_shared<SceneGraph::CageModelingNode>()),
      manager(std::make_shared<OperationManager>(node.get()))
{
    // Must run before the panels below load their ":/Resources" pictures, or those would come out
    // empty.
    initCageboxResources();
    setMinimumSize(600, 450);
    setWindowTitle(tr("PolyCube"));
    // The cube overlay gets a camera adapter over the same node, so turning the cube turns this
    // view; the view only borrows the overlay.
    cubeOverlay = new SceneCubeWidget(std::make_shared<SceneGraphCubeCamera>(node.get()),
                                      CubeWidget::defaultFile());
    cubeOverlay->setParent(this);
    renderWidget = new GUI::MainRenderWidget(node.get(), this);
    renderWidget->cubeOverlay = cubeOverlay;
    toolBar = new ToolBarWidget(manager.get(), this);
    sideBar = new SideBarWidget(manager.get(), this);
    sideBar->setFixedHeight(1000);
    // The tool panel reaches the view and the side bar only through these connections.
    connect(toolBar, &ToolBarWidget::signalToolbar, this, &CageModelingWidget::slotCommunicate);
    connect(sideBar, &SideBarWidget::updateSplitFaceUI, this,
            &CageModelingWidget::slotUpdatesplitfaceui);
    connect(toolBar, &ToolBarWidget::enableSidebarButtons, this,
            &CageModelingWidget::slotEnableSidebarButtons);
    connect(renderWidget, &GUI::MainRenderWidget::signalDofocus, this,
            &CageModelingWidget::slotDofocus);
    setStyleSheet(QStringLiteral(
        "QToolButton {border:none;}QToolButton:hover {background-color:rgba(213,230,242,255);}"
        "QToolButton:pressed {background-color: #c9e0f7;}QToolButton:checked "
        "{background:rgb(190,219,243);}"));
    // Index 0 is OK and index 1 is Cancel; the two connects after the loop rely on this order.
    const struct {
        QString text;
        const char* icon;
    } buttons[] = {{tr("OK"), ":/Resources/apply"}, {tr("Cancel"), ":/Resources/delete"}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(QString::fromLatin1(b.icon)));
        button->setText(b.text);
        button->setToolTip(b.text);
        button->setIconSize(QSize(48, 48));
        dialogButtons << button;
    }
    connect(dialogButtons[0], &QToolButton::clicked, this, &CageModelingWidget::slotOk);
    connect(dialogButtons[1], &QToolButton::clicked, this, &CageModelingWidget::slotCancel);
}

CageModelingWidget::~CageModelingWidget()
{
    // The operations hold plain pointers into the node and the manager.
    node->eventHandlers.clear();
}

void CageModelingWidget::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const int w = width();
    const int h = height();
    // For an 800 x 600 dialog: tool panel 748 x 110 at the top, view 748 x 490 below it, side bar
    // at x 748, OK at (748, 496) and Cancel at (748, 548).
    toolBar->setGeometry(0, 0, w - PanelWidth, ToolBarHeight);
    renderWidget->setGeometry(0, ToolBarHeight, w - PanelWidth, h - ToolBarHeight);
    sideBar->move(w - PanelWidth, 0);
    for (int i = 0; i < dialogButtons.size(); ++i) {
        dialogButtons[i]->resize(PanelWidth, PanelWidth);
        dialogButtons[i]->move(w - PanelWidth, h - 2 * PanelWidth + PanelWidth * i);
        // raise keeps both buttons above the side bar, whose fixed 1000 px height covers the whole
        // right column.
        dialogButtons[i]->raise();
    }
}

void CageModelingWidget::keyReleaseEvent(QKeyEvent* e)
{
    // Not while a replay steps through the history it would cut short.
    if (e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_Z && toolBar->replayStep == -1)
        manager->undo();
    QDialog::keyReleaseEvent(e);
}

void CageModelingWidget::slotEnableSidebarButtons(int Operation)
{
    sideBar->setOperation(Operation);
}

void CageModelingWidget::slotUpdatesplitfaceui()
{
    toolBar->updateSplitFaceUI();
}

void CageModelingWidget::slotCommunicate(int a, int b, int c, QString s)
{
    // Code 1,2,0 comes from the tool panel's save with the chosen file name; the result lands in
    // pictureSaved before the emit returns, which the tool panel checks right after. Code 1,0 with
    // any third value unchecks the operation buttons and drops the active operation.
    if (a == 1 && b == 2 && c == 0)
        toolBar->pictureSaved = renderWidget->saveViewImage(s);
    else if (a == 1 && b == 0)
        toolBar->resetOperationTools();
}

void CageModelingWidget::slotOk()
{
    // A replay still running is stopped and the whole history rebuilt, so
    // the surface handed over matches the stored records.
    if (toolBar->replayStep != -1) {
        toolBar->stopReplay();
        manager->replayAll();
    }
    accepted = true;
    toolBar->slotApplyButtonClick();
    // Only a plain pointer to the surface the node returns is kept; resultMesh reads through it
    // after the dialog has closed.
    result = node->centreAndScaleSurface(2.0).get();
    manager->invalidateSurface();
    close();
}

void CageModelingWidget::slotCancel()
{
    accepted = false;
    // A null result makes resultMesh return false.
    result = nullptr;
    close();
}

void CageModelingWidget::slotDofocus()
{
    manager->Dofocus();
}

bool CageModelingWidget::resultMesh(OMesh& out) const
{
    // Refused: cancelled, no surface kept, or a surface without faces; out is left as it was.
    if (!accepted || !result || result->n_faces() == 0)
        return false;
    out.clear();
    // Maps each source vertex index to its new handle, in the same order, so the faces can be
    // rebuilt from indices.
    std::vector<OMesh::VertexHandle> map(result->n_vertices());
    for (auto v : result->vertices())
        map[v.idx()] = out.add_vertex(result->point(v) * 10.0);
    std::vector<OMesh::VertexHandle> corners;
    for (auto f : result->faces()) {
        corners.clear();
        for (auto v : result->fv_range(f))
            corners.push_back(map[v.idx()]);
        // Fans from corner 0: a quad a,b,c,d gives (a,b,c) and (a,c,d), a triangle gives itself,
        // and a face with fewer than 3 corners gives nothing.
        for (std::size_t k = 0; k + 2 < corners.size(); ++k)
            out.add_face(corners[0], corners[k + 1], corners[k + 2]);
    }
    // Normals are computed only once every triangle exists.
    out.update_normals();
    return true;
}

}  // namespace CageModeling
}  // namespace ZEL
