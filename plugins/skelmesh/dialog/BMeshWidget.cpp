/*
 * Builds and runs the skeleton dialog. The constructor creates the scene node and the
 * OperationManager that edits it, then wires the manager's signals to the view and the dialog's
 * slots. It also sets up a progress dialog fed by ProgressTool, then builds buttons and layout.
 * Tool-bar clicks and operation toggles go to the manager. OK and SaveMesh go through
 * buildSurface, which calls generateMesh and turns a failed SurfaceResult into a message. The
 * accepted flag, set only by OK, decides whether closing clears the generated mesh.
 */
#include "plugins/skelmesh/dialog/BMeshWidget.h"

#include "common/UiGlobals.h"
#include "common/meshfile/MeshFileWriter.h"
#include "common/meshfile/QuietOpenMeshLog.h"
#include "common/messages/MessageSink.h"
#include "common/savedialog/SaveDialog.h"
#include "plugins/skelmesh/core/ProgressTool.h"
#include "plugins/skelmesh/core/SurfaceBuilder.h"
#include "plugins/skelmesh/dialog/MainRenderWidget.h"
#include "plugins/skelmesh/editing/OperationManager.h"
#include "plugins/skelmesh/view/SkeletonBallsNode.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProgressDialog>
#include <QToolButton>
#include <QVBoxLayout>

// Debug lines of the skeleton dialog; off unless turned on, e.g.
// QT_LOGGING_RULES="tarvo.skelmesh.dialog.debug=true".
Q_LOGGING_CATEGORY(skeletonDialogLog, "tarvo.skelmesh.dialog", QtInfoMsg)

namespace ZEL {
namespace BMesh {

namespace {

// Truncates after scaling, so 48 at a factor of 1.5 becomes 72.
int scaled(int v)
{
    return int(v * uiScaleFactor());
}

const char* const kToolBarStyle =
    "QToolButton{border:none;}QToolButton:hover{background-color:rgb(214, 229, 242)}"
    "QToolButton:checked{background-color: rgb(190,219,243)}QToolButton:pressed{background-color: rgb(190,219,243)}";
const char* const kOperationStyle =
    "QAbstractButton{border: none; }QAbstractButton:checked{background-color: rgb(190,219,243)}";
const char* const kConfirmStyle =
    "QToolButton{border:none;}QToolButton:hover{background-color: rgb(214, 229, 242)}"
    "QToolButton:pressed{background-color: rgb(190,219,243)}";

// Without autoFillBackground the widget would not paint its Window colour, and the palette change
// would not show.
void paintBackground(QWidget* w, const QColor& colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

// The icon is set only for a non-empty path; the size is 48 scaled, with text under the icon.
QToolButton* makeButton(QWidget* parent, const QString& text, const QString& tip, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    button->setIconSize(QSize(scaled(48), scaled(48)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

}  // namespace

BMeshWidget::BMeshWidget(QWidget* parent) : QDialog(parent)
{
    // The default shows a box modal to this dialog; tests replace it to avoid blocking.
    showMessage = [this](const QString& title, const QString& text) {
        QMessageBox::information(this, title, text);
    };
    chooseMeshFile = [this](const QString& folder) {
        return SaveDialog::getSaveFileName(this, tr("Save Mesh"), folder,
                                           QStringLiteral("obj file (*.obj)"));
    };
    // The node comes first because the manager is handed its raw pointer; the dialog owns both
    // through shared pointers.
    node = std::make_shared<SceneGraph::SkeletonBallsNode>();
    manager = std::make_shared<OperationManager>(node.get());
    paintBackground(this, QColor(190, 220, 255, 255));

    // The view holds raw pointers to node and manager, which is why the destructor removes it
    // before either goes.
    renderWidget = new GUI::MainRenderWidget(node.get(), manager.get(), this);
    connect(manager.get(), &OperationManager::signalSetRenderText, renderWidget,
            &GUI::MainRenderWidget::slotSetRenderText);
    connect(manager.get(), &OperationManager::signalOperationChanged, this, &BMeshWidget::slotOperationChanged);
    connect(manager.get(), &OperationManager::signalViewChanged, this, &BMeshWidget::slotViewChanged);
    connect(manager.get(), &OperationManager::signalCheckOperationState, this,
            &BMeshWidget::slotCheckOperationState);
    connect(manager.get(), &OperationManager::signalSaveMeshRequested, this,
            &BMeshWidget::slotSaveMesh);
    renderWidget->setFixedSize(scaled(996), scaled(620));

    // Hidden until a progress starts. Being window-modal, it blocks only this dialog while shown.
    progressDialog = new QProgressDialog(this);
    progressDialog->reset();
    progressDialog->hide();
    progressDialog->setWindowModality(Qt::WindowModal);
    progressDialog->setMinimumDuration(500);
    progressDialog->setWindowTitle(tr("BMesh"));

    progressTool = new ProgressTool(this);
    // qOverload picks this signature because signalInitProgress is overloaded.
    connect(progressTool, qOverload<int, std::string>(&ProgressTool::signalInitProgress), this,
            &BMeshWidget::slotInitProgress);
    connect(progressTool, &ProgressTool::signalSetProgressPos, this, &BMeshWidget::slotSetProgressPos);
    connect(progressTool, &ProgressTool::signalFinishProgress, this, &BMeshWidget::slotFinishProgress);

    // Buttons must exist first, since buildLayout places toolBarButtons, confirmButtons and the
    // group's buttons.
    buildButtons();
    buildLayout();
    renderWidget->setFocusPolicy(Qt::ClickFocus);
}

// Deleting the child here also removes it from the dialog's children, so QObject's cleanup does
// not reach it again. manager is released before node, which it points into.
BMeshWidget::~BMeshWidget()
{
    // The view refers to the manager and the node: it goes first.
    delete renderWidget;
    renderWidget = nullptr;
    manager.reset();
}

void BMeshWidget::buildButtons()
{
    // An empty one-pixel-wide button that leads the tool bar.
    auto* spacer = makeButton(this, QString(), QString(), QString());
    spacer->setFixedWidth(1);
    auto* newButton = makeButton(this, tr("New"), tr("new tooltip"), ":/images/new");
    auto* saveButton = makeButton(this, tr("SaveMesh"), tr("save tooltip"), ":/images/save_mesh");
    auto* undoButton = makeButton(this, tr("Undo"), tr("undo tooltip"), ":/images/undo_");
    auto* replayButton = makeButton(this, tr("Replay"), tr("redo tooltip"), ":/images/replay");
    auto* symmetryButton = makeButton(this, tr("Symmetry"), tr("symmetry tooltip"), ":/images/symmetry");
    symmetryButton->setCheckable(true);
    symmetryButton->setChecked(true);
    connect(newButton, &QToolButton::clicked, this, &BMeshWidget::slotNewProject);
    connect(saveButton, &QToolButton::clicked, this, &BMeshWidget::slotSaveMesh);
    connect(undoButton, &QToolButton::clicked, this, &BMeshWidget::slotUndo);
    connect(replayButton, &QToolButton::clicked, this, &BMeshWidget::slotReplay);
    // Keeps the button in step with the manager. toggled then fires only when the state actually
    // changes, passing it back to setSymmetry.
    connect(manager.get(), &OperationManager::signalSymmetryStateChanged, symmetryButton, &QToolButton::setChecked);
    connect(symmetryButton, &QToolButton::toggled, this, &BMeshWidget::slotSymmetryStateToggled);
    // This order is the order of the buttons on the bar.
    toolBarButtons = {spacer, newButton, saveButton, undoButton, replayButton, symmetryButton};
    for (auto* b : toolBarButtons)
        b->setStyleSheet(kToolBarStyle);

    operationGroup = new QButtonGroup(this);
    struct Op {
        QString text, tip, icon;
    };
    const Op ops[4] = {{tr("Add(Q)"), tr("add tooltip"), ":/images/add"},
                       {tr("Move(W)"), tr("move tooltip"), ":/images/move"},
                       {tr("Scale(E)"), tr("scale tooltip"), ":/images/scale"},
                       {tr("Select(R)"), tr("Select a Node to set it as a Symmetry Root"), ":/images/select"}};
    for (int i = 0; i < 4; ++i) {
        auto* b = makeButton(this, ops[i].text, ops[i].tip, ops[i].icon);
        b->setCheckable(true);
        b->setStyleSheet(kOperationStyle);
        // The ids 1–4 are what slotOperationToggled passes to setOperation and what
        // slotOperationChanged compares with op_type.
        operationGroup->addButton(b, i + 1);
    }
    // Checked before the connect below, so this initial state does not reach the manager.
    operationGroup->button(1)->setChecked(true);
    connect(operationGroup, &QButtonGroup::idToggled, this,
            &BMeshWidget::slotOperationToggled);

    auto* ok = makeButton(this, QString(), QString(), ":/images/right");
    auto* cancel = makeButton(this, QString(), QString(), ":/images/delete");
    connect(ok, &QToolButton::clicked, this, &BMeshWidget::slot_ok);
    connect(cancel, &QToolButton::clicked, this, &BMeshWidget::slot_cancel);
    confirmButtons = {ok, cancel};
    for (auto* b : confirmButtons) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(b->text());
        b->setStyleSheet(kConfirmStyle);
    }
}

void BMeshWidget::buildLayout()
{
    // The leading stretch pushes OK and Cancel to the bottom of the side column, aligned right.
    auto* side = new QWidget(this);
    side->setFixedWidth(scaled(56));
    side->setFixedHeight(scaled(620));
    paintBackground(side, QColor(245, 250, 255, 255));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addStretch();
    for (auto* b : confirmButtons)
        sideLayout->addWidget(b, 0, Qt::AlignRight);

    auto* bar = new QWidget(this);
    bar->setFixedWidth(scaled(1050));
    bar->setFixedHeight(scaled(80));
    paintBackground(bar, QColor(235, 238, 241, 255));
    bar->setFocusPolicy(Qt::NoFocus);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    for (auto* b : toolBarButtons)
        barLayout->addWidget(b);
    for (auto* b : operationGroup->buttons())
        barLayout->addWidget(b);
    // The stretch keeps all buttons packed at the left of the bar.
    barLayout->addStretch();

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    column->addWidget(renderWidget);
    renderWidget->raise();
    // Installed on the dialog: the column (bar above view) on the left, the side column on the
    // right.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column);
    row->addWidget(side);
}

// Any change of checked state here emits idToggled, so the manager also hears the operation again
// through slotOperationToggled.
void BMeshWidget::slotOperationChanged(int op_type)
{
    for (auto* b : operationGroup->buttons())
        b->setChecked(operationGroup->id(b) == op_type);
}

void BMeshWidget::slotOperationToggled(int id, bool)
{
    manager->setOperation(id);
    node->update();
}

// All tool-bar and operation buttons follow t together; OK and Cancel stay enabled, and the second
// argument is unused.
void BMeshWidget::slotCheckOperationState(bool t, int)
{
    for (auto* b : toolBarButtons)
        b->setEnabled(t);
    for (auto* b : operationGroup->buttons())
        b->setEnabled(t);
}

void BMeshWidget::slotSymmetryStateToggled(bool t)
{
    manager->setSymmetry(t);
}

void BMeshWidget::slotViewChanged(int) {}

void BMeshWidget::slotViewToggled(int id, bool)
{
    manager->setView(id);
}

void BMeshWidget::slotReplay()
{
    manager->startReplay();
}

void BMeshWidget::slotUndo()
{
    manager->undo();
    node->update();
}

void BMeshWidget::slotNewProject()
{
    // Yes is the default button, and only Yes resets the project.
    const auto answer = QMessageBox::information(this, tr("New Project"), tr("Do you confirm to new a project?"),
                                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        manager->newProject();
}

QString BMeshWidget::tooDetailedMessage()
{
    return tr("The skeleton has too many balls, or edges too long for the size of its balls: its "
              "surface would take too long to build. Use fewer balls, bring them closer together "
              "or make them larger.");
}

// Shared by OK and SaveMesh, so both report failures the same way.
SurfaceResult BMeshWidget::buildSurface(const QString& title, const QString& emptyText)
{
    const SurfaceResult result = manager->generateMesh();
    // Hidden whatever the outcome of generation.
    progressDialog->hide();
    // Out-of-memory and too-detailed get their own texts; every other non-Ok status (empty
    // skeleton, empty surface) gets emptyText.
    if (result.status == SurfaceResult::OutOfMemory)
        showMessage(title, tr("There is not enough memory to build the surface of this skeleton."));
    else if (result.status == SurfaceResult::TooDetailed)
        showMessage(title, tooDetailedMessage());
    else if (!result.ok())
        showMessage(title, emptyText);
    return result;
}

void BMeshWidget::slotSaveMesh()
{
    // Generation comes first, so a cancelled file choice still leaves the new mesh in the node
    // until closing without OK clears it.
    if (!buildSurface(tr("Save Mesh"), tr("Please Generate Mesh First!")).ok())
        return;
    const QString name = chooseMeshFile(QStringLiteral("../../"));
    if (name.isEmpty())
        return;
    bool ok = false;
    {
        // The box below tells the user; OpenMesh's own report stays quiet.
        const QuietOpenMeshLog quiet;
        ok = MeshFileWriter::write(name, *node->mesh, false);
    }
    // On a failed write the mesh stays generated and the dialog stays open.
    if (!ok) {
        showMessage(tr("Save Mesh"), tr("Error!"));
        return;
    }
    MessageSink::inform(tr("Save Mesh"), tr("Succesful!"));
}

void BMeshWidget::slot_ok()
{
    const SurfaceResult result = buildSurface(tr("BMesh"), tr("The skeleton gives no surface to build."));
    if (!result.ok())
        return;
    // cellSize is shown with three significant digits, e.g. 0.012345 becomes 0.0123.
    if (result.cellEnlarged)
        showMessage(tr("BMesh"), tr("The skeleton is large: the surface was built with a coarser grid (cell %1) "
                                    "to stay within memory.")
                                     .arg(result.cellSize, 0, 'g', 3));
    // Set before the dialog ends, so a later closeEvent keeps the mesh.
    accepted = true;
    hide();
    done(QDialog::Accepted);
}

void BMeshWidget::clearGeneratedMesh()
{
    // Every clearing path in the dialog goes through here, so the mesh and buffersDirty always
    // change together.
    node->mesh->clear();
    node->buffersDirty = true;
}

void BMeshWidget::slot_cancel()
{
    accepted = false;
    clearGeneratedMesh();
    // close() leads to closeEvent, which, with accepted false, clears the mesh again.
    close();
}

void BMeshWidget::reject()
{
    accepted = false;
    clearGeneratedMesh();
    QDialog::reject();
}

void BMeshWidget::slotInitProgress(int maxSize, std::string progressName)
{
    // The debug lines h1 and h2 bracket each progress run in the dialog log.
    qCDebug(skeletonDialogLog) << "h1";
    // The range runs 0..maxSize, and show() displays the dialog at once, whatever the minimum
    // duration.
    progressDialog->setRange(0, maxSize);
    progressDialog->setLabelText(QString::fromStdString(progressName));
    progressDialog->setCancelButtonText(tr("Cancel"));
    progressDialog->show();
}

void BMeshWidget::slotSetProgressPos(int pos)
{
    // For a modal progress dialog, setValue also processes pending events, so it repaints during a
    // long run.
    progressDialog->setValue(pos);
}

void BMeshWidget::slotFinishProgress()
{
    qCDebug(skeletonDialogLog) << "h2";
    progressDialog->hide();
}

void BMeshWidget::slot_show_xy_workplane(bool t)
{
    // Each workplane slot sets one flag on the node and asks it to update.
    node->showXYPlane = t;
    node->update();
}

void BMeshWidget::slot_show_yz_workplane(bool t)
{
    node->showYZPlane = t;
    node->update();
}

void BMeshWidget::slot_show_xz_workplane(bool t)
{
    node->showXZPlane = t;
    node->update();
}

void BMeshWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Every key release goes to the view, even when focus sits on a tool button; the dialog
    // handles none itself.
    QCoreApplication::sendEvent(renderWidget, event);
}

void BMeshWidget::resizeEvent(QResizeEvent*) {}

void BMeshWidget::closeEvent(QCloseEvent* event)
{
    // A mesh built by SaveMesh, or left from a failed OK, is dropped unless OK succeeded.
    if (!accepted)
        clearGeneratedMesh();
    QDialog::closeEvent(event);
}

}  // namespace BMesh
}  // namespace ZEL
