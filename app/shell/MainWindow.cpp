/*
 * Builds the program's frameless main window and wires its controls to the scene's operation
 * manager. The central widget is a vertical splitter of title bar, tool bar, a horizontal splitter
 * holding the render view and the tab side bar, and a status bar; a hidden File panel child holds
 * the file, view-toggle, account and help entries and is shown by the tool bar's menu action.
 * Tool-bar actions start disabled and follow the manager's selection, undo, redo and group
 * signals, so the manager's reports decide what can be used. The constructor also sets two
 * process-wide hooks and two instance pointers, which the destructor clears. Every connect to the
 * scene or the manager is skipped when that object is null.
 */
#include "app/shell/MainWindow.h"

#include "app/editing/AlignDialog.h"
#include "app/editing/BooleanModelsInfo.h"
#include "app/editing/BasicOperationWidget.h"
#include "app/editing/CopyModelsDialog.h"
#include "app/editing/OperationManager.h"
#include "app/editing/SymmetrizeModelDialog.h"
#include "app/model/Model3D.h"
#include "app/model/Parser.h"
#include "app/model/Parsers.h"
#include "app/online/AccountInfoDialog.h"
#include "app/online/FeedbackDialog.h"
#include "app/online/LoginDlg.h"
#include "app/online/UserFolderName.h"
#include "app/online/UserInfoApi.h"
#include "app/print/SideBarGCodeWidget.h"
#include "app/shell/ColorAction.h"
#include "app/shell/ColorDialog.h"
#include "app/shell/EmptyMenuGuard.h"
#include "app/shell/MainwindowTitleBar.h"
#include "app/shell/MyWidget.h"
#include "app/shell/OptionsDialog.h"
#include "app/shell/PluginManager.h"
#include "app/shell/PopupToolButton.h"
#include "app/shell/QMessageDialog.h"
#include "app/shell/ShellPrintModels.h"
#include "app/shell/ShellResources.h"
#include "app/shell/SidebarToolBox.h"
#include "app/shell/ShellDesignScene.h"
#include "app/shell/ShellLog.h"
#include "app/shell/WarehouseToolBox.h"
#include "app/shell/WindowPositionSync.h"
#include "app/view/ModelScene.h"
#include "common/UiGlobals.h"
#include "common/plugin/PluginInterface.h"
#include "common/view/RenderWidget.h"

#include <QAction>
#include <QBitmap>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Q_INIT_RESOURCE has to be used outside any namespace; the pictures live in
// a static library, whose resource initialiser the linker would drop.
static void initMainWindowResources()
{
    // Runs at the top of the constructor, before any ":/toolbar" or ":/tarvo" path is turned into
    // an icon.
    Q_INIT_RESOURCE(mainwindow);
}

namespace ZEL {

// Points at the last window constructed. The destructor clears it only while it still points at
// that window, so destroying an older window leaves a newer one's pointer in place.
MainWindow* MainWindow::instance = nullptr;

namespace {

// Turns a design size in pixels into screen pixels, truncating toward zero: with a scale factor of
// 1.5, scaled(300) is 450 and scaled(127) is 190 (190.5 cut down).
int scaled(double n)
{
    return int(n * uiScaleFactor());
}

// Five minutes between autoSave calls; the timer repeats for as long as the window lives.
constexpr int kAutoSaveIntervalMs = 300000;

}  // namespace

// --- construction ---

MainWindow::MainWindow(ModelScene* scene, QWidget* parent)
    : QMainWindow(parent)
    , scene(scene)
{
    initShellResources();
    initMainWindowResources();
    // Not maximised at start. slotShowMaximizeOrNormalize reads these two, and the end of the
    // constructor sets them again once the window has its geometry.
    maximized = false;
    savedGeometry = QRect();

    setWindowTitle(tr("TARVO"));
    // This replaces every earlier flag: the window has no system frame, and the title-bar widget
    // added to the top row stands in for it.
    setWindowFlags(Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(QIcon(QStringLiteral("://tarvo")));
    // Both pointers are cleared in the destructor, each only if it still names this window.
    instance = this;
    mainWindowInstance = this;
    // Pop-up menus, dialogs and drags are placed from the window's screen
    // position: it is kept as the window system has it.
    new WindowPositionSync(this);
    // Booleans report their progress in the window's own dialog.
    BooleanModelsInfo::setProgressDialogProvider([this](int maximum) {
        // The provider makes the dialog on first use or reuses it, sets its maximum to the
        // operation's step count and hands it back. The lambda holds this window, so the
        // destructor resets the provider.
        slotBooleanProgressDialog(maximum);
        return booleanProgressDialog();
    });
    // Space re-opens a model in the loaded plug-in that made it.
    OperationManager::setPluginLookup([](int id) -> QObject* {
        // The manager is looked up on every call rather than once here, so a plug-in manager made
        // later is seen; with none the lookup answers null.
        const PluginManager* plugins = PluginManager::instance;
        return plugins ? plugins->findById(id) : nullptr;
    });

    // The account's details and picture. Both requests wait for their
    // replies within the online client's time limit; a service that is down
    // leaves the details empty and the window is built all the same.
    qCDebug(lcShell) << "init user info in mainwindow";
    // With no account client nothing is requested, and the account dialog is given a null client.
    userInfoApi = UserInfoApi::instance();
    if (userInfoApi) {
        userInfoApi->slotUpdateInfo();
        userInfoApi->slotDownloadIcon();
    }
    // Made before the title bar, whose account callbacks below read it.
    accountDialog = new AccountInfoDialog(this, userInfoApi);
    accountDialog->hide();

    // Null when there is no scene or the scene has no manager; every connect to the manager below
    // checks for that.
    OperationManager* manager = operationManager();

    // The retract button belongs to the view, yet it shows and hides the side bar next to it.
    renderWidget = new RenderWidget(scene, this);
    connect(renderWidget->retractButton(), &QPushButton::clicked, this,
            &MainWindow::slotRightSideBarWidgetStretch);
    // Presses in the view fold the File panel away before the scene sees
    // them.
    renderWidget->installEventFilter(this);
    if (manager) {
        connect(manager, &OperationManager::signalChangeInfoText, renderWidget,
                &RenderWidget::slot_changeText);
        // Every operation ends by reporting the undo, redo and selection
        // states: the view shows its result at once (when idle, the view
        // draws only on such changes).
        for (auto signal : {&OperationManager::signalUndoable, &OperationManager::signalRedoable,
                            &OperationManager::signalModelsSelected})
            connect(manager, signal, renderWidget, [view = renderWidget] { view->update(); });
    }

    // sideBarWidth is the width toolBarSpacing subtracts from the window when it spreads the tool
    // bar; it is kept here, not read back from the tab widget.
    sideBar = new QTabWidget(this);
    sideBar->setObjectName(QStringLiteral("SIDEBAR"));
    sideBarWidth = scaled(300);
    sideBar->setFixedWidth(sideBarWidth);
    // The tabs end up in the order Design (0), WareHouse (1), 3DPrint (2).
    toolBox = new SidebarToolBox(scene, sideBar);
    sideBar->addTab(toolBox, tr("Design"));
    // The warehouse and the print tab take these places when they join.
    designScene = std::make_unique<ShellDesignScene>(scene);
    auto* warehouse = new WarehouseToolBox(sideBar, designScene.get());
    warehouseTab = warehouse;
    warehouseTab->setObjectName(QStringLiteral("WarehouseToolBox"));
    sideBar->addTab(warehouseTab, tr(" WareHouse"));
    // A downloaded model or a local design joins the scene as an interactive
    // import.
    connect(warehouse, &WarehouseToolBox::openModel, this,
            [this](const QString& path) { openForPlacement(path, QColor(160, 160, 160, 255)); });
    printModels = std::make_unique<ShellPrintModels>(scene);
    printTab = new SideBarGCodeWidget(printModels.get(), sideBar);
    sideBar->addTab(printTab, tr("3DPrint"));

    // Made with no parent; adding it to the row splitter below gives it one, and the splitter then
    // owns it.
    toolBar = new QToolBar(QStringLiteral("Main"));

    // The user button names the user by the nickname the account dialog
    // copied from the account client's details fetched above; the bar takes
    // it once, here.
    MainwindowTitleBar::AccountAccess account;
    // Both callbacks read accountDialog when they run, so it has to exist before the title bar
    // calls them; it was made above.
    account.userName = [this] { return accountDialog->nickname(); };
    account.showAccount = [this] { accountDialog->slotShowAndUpdate(); };
    // The 40-pixel height is not passed through scaled, unlike the tool bar's height.
    titleBarWidget = new MainwindowTitleBar(this, 40, QColor(QStringLiteral("#1885f1")), account);

    // The row splitter holds, by index, the title bar (0), the tool bar (1), the column splitter
    // (2) and the status bar (3).
    auto* rows = new QSplitter(Qt::Vertical, this);
    rows->setAttribute(Qt::WA_Hover, false);
    rows->setHandleWidth(1);
    rows->addWidget(titleBarWidget);
    rows->addWidget(toolBar);
    // Without opaque resize a handle drag only moves a line until release, then resizes the
    // widgets once.
    rows->setOpaqueResize(false);
    auto* columns = new QSplitter(Qt::Horizontal, this);
    columns->addWidget(renderWidget);
    columns->addWidget(sideBar);
    columns->setHandleWidth(1);
    columns->setOpaqueResize(false);
    rows->addWidget(columns);
    auto* status = new QStatusBar(this);
    // Fixed at 15 pixels, not scaled.
    status->setFixedHeight(15);
    rows->addWidget(status);
    // The view takes every pixel the fixed rows leave. Each splitter's
    // handle 0 (the one before its first widget) is disabled; the others
    // sit between widgets of fixed size, so a drag there changes nothing.
    rows->setStretchFactor(2, 1);
    rows->handle(0)->setEnabled(false);
    columns->handle(0)->setEnabled(false);
    setCentralWidget(rows);

    toolBar->setIconSize(QSize(32, 32));
    // The tool bar's height is scaled, while each plain tool button is later fixed at 58 by 74
    // unscaled pixels.
    toolBar->setFixedHeight(scaled(74));
    toolBar->setAllowedAreas(Qt::TopToolBarArea);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->layout()->setAlignment(Qt::AlignBottom);
    toolBar->setMovable(false);
    toolBar->setContentsMargins(0, 0, 0, 0);

    mainMenuBar = new QMenuBar(this);
    setMenuBar(mainMenuBar);

    autoSaveTimer = new QTimer(this);
    autoSaveTimer->start(kAutoSaveIntervalMs);
    // qOverload<> picks the autoSave that takes no arguments, matching timeout, which carries
    // none.
    connect(autoSaveTimer, &QTimer::timeout, this, qOverload<>(&MainWindow::autoSave));

    setContextMenuPolicy(Qt::PreventContextMenu);
    setAcceptDrops(true);
    setMouseTracking(true);

    // The scene learns its view only after the view is in the layout.
    if (scene)
        scene->setRenderWidget(renderWidget);

    // Open and save dialogs both start in the user's Documents folder.
    openDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    saveDir = openDir;
    const LoginDlg* login = LoginDlg::instance();
    // With no login dialog the auto-saves go to the folder for the name "admin". mkpath also
    // creates any missing parent folders, and its result is not checked.
    autoSaveDir = autoSaveFolderFor(login ? login->userName() : QStringLiteral("admin"));
    QDir().mkpath(autoSaveDir);

    // The order matters: buildFilePanel makes the panel widget and layout that addPanelButton
    // needs, so the panel's buttons stack as Import, Export, the three view toggles, then tools,
    // userInfo, feedback and auto saved from buildEditingTools, and Help last.
    buildFilePanel();
    buildEditingTools();
    buildHelpMenu();

    // Plain tool buttons get the tool bar's cell size; the drop-down buttons
    // keep theirs and separators are no tool buttons.
    for (QAction* action : toolBar->actions()) {
        // The class name is compared exactly rather than through a cast, so a widget of any
        // derived class reports its own name and keeps the size it already has.
        QWidget* button = toolBar->widgetForAction(action);
        if (button && qstrcmp(button->metaObject()->className(), "QToolButton") == 0)
            button->setFixedSize(58, 74);
    }

    // slotShowMaximizeOrNormalize stores the geometry again just before it maximises, so a restore
    // returns to where the window was at that moment.
    maximized = false;
    savedGeometry = geometry();
}

MainWindow::~MainWindow()
{
    // The print tab waits for its slicer and support runs; it goes while
    // the scene and its models are still there.
    delete printTab;
    printTab = nullptr;
    // The progress provider captures this window; both hooks are reset so nothing set in the
    // constructor is called after the window is gone.
    BooleanModelsInfo::setProgressDialogProvider({});
    OperationManager::setPluginLookup({});
    // The auto-save menu was made without a parent and setMenu does not take ownership, so it is
    // deleted here.
    delete autoSaveMenu;
    if (instance == this)
        instance = nullptr;
    if (mainWindowInstance == this)
        mainWindowInstance = nullptr;
}

// The scene keeps ownership of the manager; callers get a plain pointer, or null without a scene.
OperationManager* MainWindow::operationManager() const
{
    return scene ? scene->operationManager.get() : nullptr;
}

QString MainWindow::autoSaveFolderFor(const QString& userName)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         + QStringLiteral("/TARVO/Warehouse/");
    // The folder is the user folder that userFolderPath builds under
    // "<Documents>/TARVO/Warehouse/", followed by "/autosave/"; the trailing slash lets a file
    // name be appended directly.
    return userFolderPath(base, userName) + QStringLiteral("/autosave/");
}

// Needs leftMenuWidget and leftMenuLayout from buildFilePanel. Each button goes below the ones
// added before it, centred. An empty objectName leaves the name unset, so style rules for
// "MenuButton" or "LeftMenuButton" do not match the button.
QToolButton* MainWindow::addPanelButton(const QString& text, const QString& iconPath,
                                        const QString& objectName)
{
    auto* button = new QToolButton(leftMenuWidget);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(text);
    button->setIcon(QIcon(iconPath));
    if (!objectName.isEmpty())
        button->setObjectName(objectName);
    leftMenuLayout->addWidget(button, 0, Qt::AlignCenter);
    return button;
}

void MainWindow::buildFilePanel()
{
    // The panel is a child of the window. It starts hidden at a fixed place, (5, scaled(127)),
    // with a fixed size; placeFloatingPanels does not move it when the window is resized.
    leftPanel = new MyWidget(this);
    leftPanel->setObjectName(QStringLiteral("LEFTWIDGET"));
    leftPanel->setWindowFlags(leftPanel->windowFlags() | Qt::WindowStaysOnTopHint);
    leftPanel->hide();
    leftPanel->move(5, scaled(127));
    leftPanel->setFixedSize(scaled(150), scaled(350));
    leftPanel->setAttribute(Qt::WA_StyledBackground, true);
    auto* panelLayout = new QVBoxLayout(leftPanel);
    panelLayout->setSpacing(0);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    leftMenuWidget = new QWidget(leftPanel);
    leftMenuWidget->setObjectName(QStringLiteral("LeftMenuWidget"));
    leftMenuWidget->setAttribute(Qt::WA_StyledBackground, true);
    leftMenuWidget->setFixedWidth(scaled(145));
    panelLayout->addWidget(leftMenuWidget);
    // The stretch under the button column keeps the buttons at the top of the taller panel.
    panelLayout->addStretch();
    leftMenuLayout = new QVBoxLayout(leftMenuWidget);
    leftMenuLayout->setContentsMargins(0, 0, 0, 0);
    leftMenuLayout->setSpacing(0);

    QToolButton* import = addPanelButton(tr("Import Model..."), QStringLiteral(":/toolbar/open"),
                                         QString());
    import->setToolTip(tr("open tooltip"));
    connect(import, &QToolButton::clicked, this, &MainWindow::slotOpenFileDialog);
    QToolButton* exportButton = addPanelButton(
        tr("Export Model..."), QStringLiteral(":/toolbar/save2"), QStringLiteral("MenuButton"));
    exportButton->setToolTip(tr("save tooltip"));
    connect(exportButton, &QToolButton::clicked, this, &MainWindow::slotSaveFileDialog);

    workPlaneButton = addPanelButton(tr("WorkPlane"), QStringLiteral(":/toolbar/right2"),
                                     QStringLiteral("MenuButton"));
    coordinatorButton = addPanelButton(tr("Coordinator"), QStringLiteral(":/toolbar/right3"),
                                       QStringLiteral("MenuButton"));
    featureEdgeButton = addPanelButton(tr("FeatureEdge"), QStringLiteral(":/toolbar/right"),
                                       QStringLiteral("MenuButton"));
    // Checkable and checked from the start; clicked(bool) then carries the new checked state to
    // the scene and to the icon slots below.
    for (QToolButton* toggle : {workPlaneButton, coordinatorButton, featureEdgeButton}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }
    if (scene) {
        // The buttons start checked: the plate, the axes and the edges are
        // shown, as the buttons say.
        scene->showWorkPlane = true;
        scene->showCoordinator = true;
        scene->showFeatureEdge = true;
        connect(workPlaneButton, &QToolButton::clicked, scene, &ModelScene::slotShowWorkPlane);
        connect(coordinatorButton, &QToolButton::clicked, scene,
                &ModelScene::slotShowCoordinator);
        connect(featureEdgeButton, &QToolButton::clicked, scene,
                &ModelScene::slotShowFeatureEdge);
    }
    // These run whether or not there is a scene, so the icon follows the button even when no scene
    // receives the click.
    connect(workPlaneButton, &QToolButton::clicked, this, &MainWindow::slotIsShowWorkPlane);
    connect(coordinatorButton, &QToolButton::clicked, this, &MainWindow::slotIsShowCoordinator);
    connect(featureEdgeButton, &QToolButton::clicked, this, &MainWindow::slotIsShowFeatureEdge);

    // The tool bar's first three entries: the menu action that opens the File panel, then Import
    // and Export, which call the same slots as the panel's buttons.
    auto* menuAction = new QAction(QIcon(QStringLiteral(":/toolbar/file")), tr("menu"), this);
    menuAction->setToolTip(tr("show menu"));
    connect(menuAction, &QAction::triggered, this, &MainWindow::slotShowFileMenu);
    toolBar->addAction(menuAction);
    auto* openAction =
        new QAction(QIcon(QStringLiteral(":/toolbar/open")), tr("Import Model..."), this);
    openAction->setToolTip(tr("open tooltip"));
    connect(openAction, &QAction::triggered, this, &MainWindow::slotOpenFileDialog);
    toolBar->addAction(openAction);
    auto* saveAction =
        new QAction(QIcon(QStringLiteral(":/toolbar/save")), tr("Export Model..."), this);
    saveAction->setToolTip(tr("save tooltip"));
    connect(saveAction, &QAction::triggered, this, &MainWindow::slotSaveFileDialog);
    toolBar->addAction(saveAction);
}

namespace {

// A tool-bar action that works on the selection: enabled while models are
// selected, it runs its handler when triggered.
struct SelectionTool {
    // Resource path of the action's icon.
    const char* icon;
    // Text and tip stay untranslated in the table, marked with QT_TRANSLATE_NOOP under the context
    // "ZEL::MainWindow" so that tr() in buildEditingTools finds their translations.
    const char* text;
    const char* tip;
    // Member slot with no arguments; triggered's bool is dropped when it is connected.
    void (MainWindow::*handler)();
};

}  // namespace

// The window owns the action, and it is appended after every entry already on the tool bar, so
// call order is tool-bar order.
QAction* MainWindow::addToolAction(const QString& icon, const QString& text, const QString& tip)
{
    auto* action = new QAction(QIcon(icon), text, this);
    action->setToolTip(tip);
    toolBar->addAction(action);
    return action;
}

void MainWindow::followSelection(QAction* action)
{
    // Disabled until the manager first reports a selection; signalModelsSelected's bool then
    // enables or disables it. With no manager the action stays disabled.
    action->setEnabled(false);
    if (OperationManager* manager = operationManager())
        connect(manager, &OperationManager::signalModelsSelected, action, &QAction::setEnabled);
}

// The tool-bar order made here: separator, Undo, Redo, Move, Rotate, Scale, Copy, Symmetrize,
// Advanced Align, Remove, Boolean, Boolean-Minus, Group, UnGroup, separator, Color, Hole.
void MainWindow::buildEditingTools()
{
    toolBar->addSeparator();
    addUndoRedoActions();
    // In tool-bar order, after Undo and Redo.
    static const SelectionTool kSelectionTools[] = {
        {":/toolbar/move", QT_TRANSLATE_NOOP("ZEL::MainWindow", "Move"),
         QT_TRANSLATE_NOOP("ZEL::MainWindow", "move tooltip"), &MainWindow::slotMoveTool},
        {":/toolbar/rotate", QT_TRANSLATE_NOOP("ZEL::MainWindow", "Rotate"),
         QT_TRANSLATE_NOOP("ZEL::MainWindow", "rotate tooltip"), &MainWindow::slotRotateTool},
        {":/toolbar/scale", QT_TRANSLATE_NOOP("ZEL::MainWindow", "Scale"),
         QT_TRANSLATE_NOOP("ZEL::MainWindow", "scale tooltip"), &MainWindow::slotScaleTool},
        {":/toolbar/copy", QT_TRANSLATE_NOOP("ZEL::MainWindow", "Copy"),
         QT_TRANSLATE_NOOP("ZEL::MainWindow", "copy tooltip"), &MainWindow::slotCopyTool},
        {":/toolbar/symmetry", QT_TRANSLATE_NOOP("ZEL::MainWindow", "Symmetrize"),
         QT_TRANSLATE_NOOP("ZEL::MainWindow", "symmetrize tooltip"),
         &MainWindow::slotSymmetrizeTool},
        {":/toolbar/advanced_align", QT_TRANSLATE_NOOP("ZEL::MainWindow", "Advanced Align"),
         QT_TRANSLATE_NOOP("ZEL::MainWindow", "advance tooltip"),
         &MainWindow::slotAdvancedAlignTool},
    };
    for (const SelectionTool& tool : kSelectionTools) {
        QAction* action = addToolAction(QLatin1String(tool.icon), tr(tool.text), tr(tool.tip));
        followSelection(action);
        connect(action, &QAction::triggered, this, tool.handler);
    }
    addSelectionButtons();
    toolBar->addSeparator();
    addColorActions();
    // Has to come after addColorActions, since it connects colorAction and paints its icon;
    // addPanelEntries follows it because it connects to optionsDialog.
    buildFloatingPanels();
    connectImportProgress();
    addPanelEntries();
}

void MainWindow::addUndoRedoActions()
{
    QAction* undo = addToolAction(QStringLiteral(":/toolbar/undo"), tr("Undo"), tr("undo tooltip"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    // Both start disabled: nothing can be undone or redone until the manager says so.
    undo->setEnabled(false);
    QAction* redo = addToolAction(QStringLiteral(":/toolbar/redo"), tr("Redo"), tr("redo tooltip"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setEnabled(false);
    // Ctrl+A from anywhere in the window, as the keys go down, whichever key
    // is let go first (a text field with the focus keeps it for its text).
    QAction* selectAll = new QAction(tr("Select All"), this);
    selectAll->setObjectName(QStringLiteral("selectAll"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    // Added to the window, not the tool bar, so it is not among toolBar->actions() and does not
    // count in the resize spacing.
    addAction(selectAll);
    if (OperationManager* manager = operationManager())
        connect(selectAll, &QAction::triggered, manager, &OperationManager::selectAllModels);
    if (OperationManager* manager = operationManager()) {
        connect(manager, &OperationManager::signalUndoable, undo, &QAction::setEnabled);
        connect(manager, &OperationManager::signalRedoable, redo, &QAction::setEnabled);
        connect(undo, &QAction::triggered, manager, &OperationManager::undo);
        connect(redo, &QAction::triggered, manager, &OperationManager::redo);
    }
}

// Remove follows the selection, Group and UnGroup follow their own manager signals, and the
// boolean button follows the selection only for a signed-in account.
void MainWindow::addSelectionButtons()
{
    OperationManager* manager = operationManager();
    const QSize buttonSize(58, 74);
    removeButton = new PopupToolButton(this, {tr("Remove"), tr("remove all")},
                                       {QStringLiteral(":/toolbar/delete"),
                                        QStringLiteral(":/toolbar/delete")},
                                       false, buttonSize, 12);
    // Off until the manager's first selection report.
    removeButton->setEnabled(false);
    toolBar->addWidget(removeButton);
    connect(removeButton, &PopupToolButton::triggered, this, &MainWindow::slotRemoveTool);

    booleanButton = new PopupToolButton(
        this, {tr("Union"), tr("Substruct"), tr("Intersection")},
        {QStringLiteral(":/toolbar/boolean-union"), QStringLiteral(":/toolbar/boolean-difference"),
         QStringLiteral(":/toolbar/boolean-intersection")},
        true, buttonSize, 12);
    booleanButton->setToolTip(
        tr("Click to do Boolean Operation to Selected models, Substract require hole Model"));
    booleanButton->setShortcut(QKeySequence(QStringLiteral("B")));
    booleanButton->setEnabled(false);
    toolBar->addWidget(booleanButton);
    connect(booleanButton, &PopupToolButton::triggered, this, &MainWindow::slotBooleanTool);

    booleanMinusToolAction =
        addToolAction(QStringLiteral(":/toolbar/boolean-minus"), tr("Boolean-Minus"),
                      tr("Minus, after click please select one or More models"));
    booleanMinusToolAction->setObjectName(QStringLiteral("booleanMinus"));
    booleanMinusToolAction->setCheckable(true);
    booleanMinusToolAction->setChecked(false);
    // The selection enables Boolean-Minus, and the manager's signalBooleanOperationEnd sets its
    // checked state when an operation ends.
    followSelection(booleanMinusToolAction);
    connect(booleanMinusToolAction, &QAction::triggered, this, &MainWindow::slotBooleanMinusTool);

    // The tip shows the shortcut key, G.
    QAction* group = addToolAction(QStringLiteral(":/toolbar/group"), tr("Group"), tr("G"));
    group->setShortcut(QKeySequence(QStringLiteral("G")));
    group->setEnabled(false);
    connect(group, &QAction::triggered, this, &MainWindow::slotGroupTool);

    ungroupButton = new PopupToolButton(
        this, {tr("UnGroup"), tr("Totally UnGroup")},
        {QStringLiteral(":/toolbar/ungroup"), QStringLiteral(":/toolbar/ungroup")}, false,
        buttonSize, 12);
    ungroupButton->setToolTip(tr("Shift + G"));
    ungroupButton->setShortcut(QKeySequence(QStringLiteral("Shift+G")));
    ungroupButton->setEnabled(false);
    toolBar->addWidget(ungroupButton);
    connect(ungroupButton, &PopupToolButton::triggered, this, &MainWindow::slotUngroupTool);

    if (manager) {
        connect(manager, &OperationManager::signalModelsSelected, removeButton,
                &PopupToolButton::setEnabled);
        // The booleans are for a signed-in account: without one the button
        // stays disabled.
        const LoginDlg* login = LoginDlg::instance();
        // A login dialog must exist and its userId be above 0. The check runs once, here, so a
        // later sign-in does not enable the button for this window.
        if (login && login->userId > 0)
            connect(manager, &OperationManager::signalModelsSelected, booleanButton,
                    &PopupToolButton::setEnabled);
        connect(manager, &OperationManager::signalGroupEnable, group, &QAction::setEnabled);
        connect(manager, &OperationManager::signalUngroupEnable, ungroupButton,
                &PopupToolButton::setEnabled);
        connect(manager, &OperationManager::signalSetCursor, this, &MainWindow::slotSetCursor);
        connect(manager, &OperationManager::signalBooleanOperationEnd, booleanMinusToolAction,
                &QAction::setChecked);
    }
}

void MainWindow::addColorActions()
{
    // No icon yet: buildFloatingPanels paints one through slotSetColorDialogIcon.
    colorAction = addToolAction(QString(), tr("Color"), tr("color tooltip"));
    colorAction->setObjectName(QStringLiteral("color"));
    followSelection(colorAction);
    holeColorAction = new ColorAction(true, this);
    holeColorAction->setText(tr("Hole"));
    holeColorAction->setToolTip(tr("hole tooltip"));
    holeColorAction->setShortcut(QKeySequence(QStringLiteral("H")));
    holeColorAction->setObjectName(QStringLiteral("hole"));
    toolBar->addAction(holeColorAction);
    followSelection(holeColorAction);
    // A colour chosen with the Hole action goes straight to the manager.
    if (OperationManager* manager = operationManager())
        connect(holeColorAction, &ColorAction::signalColorChanged, manager,
                &OperationManager::slotColorChanged);
}

void MainWindow::buildFloatingPanels()
{
    OperationManager* manager = operationManager();
    // The floating dialogs, children of the window, hidden until asked for.
    operationPanel = new BasicOperationWidget(scene, this);
    operationPanel->hide();
    copyDialog = new CopyModelsDialog(this, manager);
    copyDialog->hide();
    symmetrizeDialog = new SymmetrizeModelDialog(this, manager);
    symmetrizeDialog->hide();
    optionsDialog = new OptionsDialog(this);
    optionsDialog->hide();
    // Unlike the other panels, the colour dialog is not hidden here.
    colorDialog = new ColorDialog(this);
    if (scene) {
        connect(copyDialog, &CopyModelsDialog::copyDialogClose, scene,
                qOverload<>(&ModelScene::slotRenderCopyPresee));
        connect(copyDialog, &CopyModelsDialog::updateCopyPreseePara, scene,
                &ModelScene::slotGetCopyParam);
        connect(symmetrizeDialog, &SymmetrizeModelDialog::symmDialogClose, scene,
                qOverload<>(&ModelScene::slotShowSymmPlane));
        connect(symmetrizeDialog, &SymmetrizeModelDialog::updateSymmPlaneCenter, scene,
                &ModelScene::slotGetSymmCenter);
        connect(optionsDialog, &OptionsDialog::signalProjectView, scene,
                &ModelScene::slotSetOrthView);
        connect(optionsDialog, &OptionsDialog::signalRenderView, scene,
                &ModelScene::slotSwitchRendertype);
        // Slots on one signal run in connection order: on Color, the scene's slotInitChangeColor
        // runs first, then slotSetColorDialogInitColor and slotColorTool below.
        connect(colorAction, &QAction::triggered, scene, &ModelScene::slotInitChangeColor);
        connect(colorDialog, &ColorDialog::signalCurrentColor, scene,
                &ModelScene::slotChangeObjectColor);
        connect(colorDialog, &ColorDialog::signalCancelChange, scene,
                &ModelScene::slotChangeEidtColorback);
    }
    if (manager) {
        connect(optionsDialog, &OptionsDialog::signalAdsorbEnabled, manager,
                &OperationManager::setAdsorbEnabled);
        connect(optionsDialog, &OptionsDialog::signalAdsorbStep, manager,
                &OperationManager::setAdsorbStep);
    }
    connect(colorAction, &QAction::triggered, this, &MainWindow::slotSetColorDialogInitColor);
    connect(colorAction, &QAction::triggered, this, &MainWindow::slotColorTool);
    connect(colorDialog, &ColorDialog::signalCurrentColor, this,
            &MainWindow::slotSetColorDialogIcon);
    // Gives the Color action its first swatch; every colour the dialog reports later repaints it.
    slotSetColorDialogIcon(QColor(85, 160, 250));
}

void MainWindow::connectImportProgress()
{
    OperationManager* manager = operationManager();
    if (manager) {
        connect(manager, &OperationManager::signalButtonClicked, this,
                &MainWindow::slotButtonClicked);
        connect(manager, &OperationManager::signalBeginImport, this,
                &MainWindow::slotImportProgressDialog);
        connect(manager, &OperationManager::signalFileProblem, this,
                &MainWindow::reportFileProblem);
    }
    if (scene && scene->parsers) {
        // QList::value returns null for an index past the end, so with fewer than two parsers
        // nothing is connected. The parser at index 1 is also the one the import progress dialog
        // follows.
        if (Parser* projects = scene->parsers->parserList().value(1))
            connect(projects, &Parser::signalTransmitImportSum, this,
                    &MainWindow::slotImportProgressDialog);
    }
}

void MainWindow::addPanelEntries()
{
    // The File panel's tools, account, feedback and restore entries.
    const QString none = QStringLiteral(":/toolbar/Resources/toolbar/none.png");
    QToolButton* tools = addPanelButton(tr("tools"), none, QString());
    connect(tools, &QToolButton::clicked, optionsDialog, &QWidget::show);
    QToolButton* userInfo = addPanelButton(tr("userInfo"), none, QString());
    connect(userInfo, &QToolButton::clicked, accountDialog, &AccountInfoDialog::slotShowAndUpdate);
    QToolButton* feedback = addPanelButton(tr("feedback"), none, QString());
    connect(feedback, &QToolButton::clicked, this, &MainWindow::slotShowFeedBack);

    // No parent; the destructor deletes it. It starts disabled.
    autoSaveMenu = new QMenu(tr("auto saved"));
    autoSaveMenu->setObjectName(QStringLiteral("AutoSave"));
    autoSaveMenu->setEnabled(false);
    // With no auto-saved file to list the button opens nothing.
    EmptyMenuGuard::install(autoSaveMenu);
    autoSaveButton = addPanelButton(tr("auto saved"), none, QStringLiteral("LeftMenuButton"));
    // With MenuButtonPopup the arrow part opens the menu under the button, while a click on the
    // main part goes to slotautoSaveMenuPop, which opens it beside the button.
    autoSaveButton->setMenu(autoSaveMenu);
    autoSaveButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(autoSaveButton, &QToolButton::clicked, this, &MainWindow::slotautoSaveMenuPop);
}

void MainWindow::buildHelpMenu()
{
    helpMenuWidget = new QMenu(tr("Help"), this);
    helpMenuWidget->setObjectName(QStringLiteral("HelpMenu"));
    QAction* showHelp = helpMenuWidget->addAction(tr("Show Help"));
    showHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(showHelp, &QAction::triggered, this, &MainWindow::slotShowHelp);
    QAction* about = helpMenuWidget->addAction(tr("ABout TARVO"));
    about->setShortcut(QKeySequence(Qt::Key_F2));
    connect(about, &QAction::triggered, this, &MainWindow::slotShowAbout);
    // The menu is a window of its own: its shortcuts work from the main
    // window only when the actions belong to the window too.
    addAction(showHelp);
    addAction(about);
    // Clear memory has no shortcut and is not added to the window, so it is reached only through
    // the menu.
    clearMemoryAction = helpMenuWidget->addAction(tr("clear memory"));
    if (OperationManager* manager = operationManager())
        connect(clearMemoryAction, &QAction::triggered, manager, &OperationManager::clearMemory);

    helpButton = addPanelButton(tr("Help"), QStringLiteral(":/toolbar/Resources/toolbar/none.png"),
                                QStringLiteral("LeftMenuButton"));
    helpButton->setMenu(helpMenuWidget);
    helpButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(helpButton, &QToolButton::clicked, this, &MainWindow::slotHelpMenuPop);
}

// Returns the first tool-bar entry whose object name or text equals name, or null. Texts are
// translated, so lookups that must hold in any language use object names such as "undo", "redo",
// "booleanMinus", "color" or "hole".
QAction* MainWindow::toolAction(const QString& name) const
{
    for (QAction* action : toolBar->actions()) {
        if (action->objectName() == name || action->text() == name)
            return action;
    }
    return nullptr;
}

// --- small interfaces ---

QProgressDialog* MainWindow::booleanProgressDialog() const
{
    // Null until slotBooleanProgressDialog first runs.
    return booleanProgress;
}

// x is in the view's coordinates, and g.right() - g.left() + 1 is the panel's width: with a
// 150-pixel panel a press at x 151 hides it and one at x 150 leaves it. A panel not yet built is
// ignored.
void MainWindow::hideFileMenuIfOutside(int x)
{
    if (!leftPanel)
        return;
    const QRect g = leftPanel->geometry();
    if (x > g.right() - g.left() + 1)
        leftPanel->hide();
}

// Window width less the side bar, 1 and 11 pixels, divided by entries - 2 and less 60, never below
// 0; two entries or fewer return before the division. Example: width 1920, side bar 300, 20
// entries gives (1920 - 1 - 300 - 11) / 18 = 89 and a spacing of 29; at width 1100 it gives 43 -
// 60, clamped to 0.
int MainWindow::toolBarSpacing(int windowWidth, int sideBarWidth, int entries)
{
    // A tool bar of two entries or fewer leaves nothing to spread.
    if (entries <= 2)
        return 0;
    const int a = (windowWidth - 1 - sideBarWidth - 11) / (entries - 2);
    return std::max(a - 60, 0);
}

// --- events ---

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only looks: it returns the base result, so the press still reaches the view.
    if (watched == renderWidget && event->type() == QEvent::MouseButtonPress)
        hideFileMenuIfOutside(static_cast<QMouseEvent*>(event)->x());
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event);
    placeFloatingPanels();
    // Counts every tool-bar entry, separators and widget buttons included; the style sheet below
    // replaces the tool bar's whole sheet on each resize.
    const int n = toolBar->actions().size();
    const int spacing = toolBarSpacing(width(), sideBarWidth, n);
    // The logged figure is taken before clamping, so it can be negative.
    if (n > 2)
        qCDebug(lcShell) << "spacing:" << (width() - 1 - sideBarWidth - 11) / (n - 2) - 60;
    toolBar->setStyleSheet(QStringLiteral("QToolBar{spacing:%1;}").arg(spacing));
}

void MainWindow::showEvent(QShowEvent* event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Key presses that reach the window stop here and go to no base handler; shortcuts, which Qt
    // matches before the key event is delivered, still fire.
    Q_UNUSED(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    Q_UNUSED(event);
}

// --- floating panels ---

void MainWindow::placeFloatingPanels()
{
    // The align dialog comes from the manager and may be null; null panels are skipped.
    QList<QWidget*> panels{operationPanel, copyDialog, symmetrizeDialog};
    if (OperationManager* manager = operationManager())
        panels << manager->alignDialog();
    panels << colorDialog;
    for (QWidget* panel : panels) {
        if (!panel)
            continue;
        // The corner lies the panel's width plus 10 to the left of the side bar's top-left, so the
        // panel's right edge sits 10 pixels from the side bar: a 240-wide panel goes to (-250, 0)
        // in side-bar coordinates.
        const QPoint corner(-panel->width() - 10, 0);
        // A panel that is a window of its own is placed on the screen.
        if (panel->isWindow())
            panel->move(sideBar->mapToGlobal(corner));
        else
            panel->move(sideBar->mapTo(panel->parentWidget(), corner));
    }
}

// Requires the panels made in buildFloatingPanels. Copy and symmetrize are cancelled only when
// visible.
void MainWindow::closeEditDialogs()
{
    OperationManager* manager = operationManager();
    operationPanel->slotHide();
    if (manager)
        manager->setParameterDialogOpen(false);
    if (copyDialog->isVisible())
        copyDialog->slotCancel();
    if (symmetrizeDialog->isVisible())
        symmetrizeDialog->slotCancel();
    // An open align dialog is applied, not cancelled.
    if (manager && manager->alignDialog() && manager->alignDialog()->isVisible())
        manager->alignDialog()->slotOk();
}

// Clears the operation panel's suppression, then closes the edit dialogs as closeEditDialogs does.
void MainWindow::release()
{
    operationPanel->setSuppressed(false);
    closeEditDialogs();
}

// --- progress dialogs ---

void MainWindow::slotImportProgressDialog(int sum)
{
    // Made on the first import and kept; later calls only change its maximum. With a minimum
    // duration of 2000 ms an import that ends sooner never shows it.
    if (!importProgress) {
        importProgress = new QProgressDialog(tr("load models..."), tr("abort"), 0, sum, this,
                                             Qt::WindowCloseButtonHint);
        auto* bar = new QProgressBar(importProgress);
        bar->setTextVisible(false);
        importProgress->setBar(bar);
        importProgress->setMinimumDuration(2000);
        importProgress->setWindowModality(Qt::WindowModal);
        Parser* projects = (scene && scene->parsers) ? scene->parsers->parserList().value(1)
                                                     : nullptr;
        if (projects) {
            connect(projects, &Parser::signalTransmitImportRate, importProgress,
                    &QProgressDialog::setValue);
            // Cancelling aborts the parser at index 1 and hides the dialog; these connections are
            // made once, together with the dialog.
            connect(importProgress, &QProgressDialog::canceled, this, [this, projects] {
                projects->abort();
                importProgress->hide();
            });
        }
        connect(importProgress, &QProgressDialog::finished, importProgress,
                &QProgressDialog::hide);
    }
    importProgress->setMaximum(sum);
}

void MainWindow::slotBooleanProgressDialog(int sum)
{
    // Made on the first call and reused for every later operation; the
    // caller connects and disconnects its progress and cancel each time.
    if (!booleanProgress) {
        // Shown after 500 ms, sooner than the import dialog.
        booleanProgress =
            new QProgressDialog(tr("boolean operation..."), tr("abort"), 0, sum, this);
        booleanProgress->setMinimumDuration(500);
        booleanProgress->setWindowModality(Qt::WindowModal);
    }
    booleanProgress->setMaximum(sum);
}

// --- colour swatch ---

void MainWindow::slotSetColorDialogInitColor()
{
    if (!scene)
        return;
    const QList<Model3D*> selected = scene->getModels(true);
    if (selected.isEmpty())
        return;
    // The first model that getModels(true) returns sets the starting colour; components from 0 to
    // 1 become 0 to 255, truncated, so 0.5 gives 127.
    const Vec4 c = selected.first()->getColor();
    colorDialog->setInitColor(QColor(int(c.raw(0) * 255), int(c.raw(1) * 255),
                                     int(c.raw(2) * 255), int(c.raw(3) * 255)));
}

void MainWindow::slotSetColorDialogIcon(QColor colorGet)
{
    // A fully transparent 48-pixel square; the rounded square from 7 to 40 (33 pixels) is filled
    // with the colour and then outlined with a 4-pixel white pen, the fill first so the outline
    // lies over its edge.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(200, 200, 200, 0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(7, 7, 48 - 15, 48 - 15), 10, 10, Qt::AbsoluteSize);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.fillPath(path, QBrush(colorGet, Qt::SolidPattern));
    painter.drawPath(path);
    painter.end();
    colorAction->setIcon(QIcon(QPixmap::fromImage(image)));
}

// --- cursor, pop-ups and toggles ---

void MainWindow::slotSetCursor(int i)
{
    // The manager's number is taken as a Qt cursor shape as it is.
    setCursor(QCursor(Qt::CursorShape(i)));
}

void MainWindow::slotHelpMenuPop()
{
    // The menu opens to the right of the button, its top level with the button's top.
    const QPoint corner = helpButton->mapToGlobal(QPoint(0, 0));
    helpButton->menu()->popup(QPoint(corner.x() + helpButton->width(), corner.y()));
}

void MainWindow::slotautoSaveMenuPop()
{
    const QPoint corner = autoSaveButton->mapToGlobal(QPoint(0, 0));
    autoSaveButton->menu()->popup(QPoint(corner.x() + autoSaveButton->width(), corner.y()));
}

void MainWindow::slotIsShowWorkPlane(bool t)
{
    // Unchecked, the button shows the blank picture in place of its mark.
    workPlaneButton->setIcon(QIcon(t ? QStringLiteral(":/toolbar/right2")
                                     : QStringLiteral(":/toolbar/Resources/toolbar/none.png")));
}

void MainWindow::slotIsShowCoordinator(bool t)
{
    coordinatorButton->setIcon(QIcon(t ? QStringLiteral(":/toolbar/right3")
                                       : QStringLiteral(":/toolbar/Resources/toolbar/none.png")));
}

void MainWindow::slotIsShowFeatureEdge(bool t)
{
    featureEdgeButton->setIcon(QIcon(t ? QStringLiteral(":/toolbar/right")
                                       : QStringLiteral(":/toolbar/Resources/toolbar/none.png")));
}

void MainWindow::slotRightSideBarWidgetStretch()
{
    QPushButton* retract = renderWidget->retractButton();
    if (sideBar->isHidden()) {
        sideBar->show();
        retract->setIcon(QIcon(QStringLiteral(":/toolbox/retract")));
        sideBarWidth = scaled(260);
    } else {
        sideBar->hide();
        retract->setIcon(QIcon(QStringLiteral(":/toolbox/stretch")));
        // Hidden, the side bar counts as 0 wide in the tool-bar spacing, so the entries spread
        // over the freed width.
        sideBarWidth = 0;
    }
    // A resize there and back makes the tool bar spread its entries anew.
    const int w = width();
    const int h = height();
    // Two resizes send two resize events; the second puts the size back, and each spreads the tool
    // bar with the new sideBarWidth.
    resize(w - 1, h);
    resize(w, h);
    // The mask from the icon's transparency makes only its opaque pixels part of the button, for
    // clicks and drawing.
    retract->setMask(
        retract->icon().pixmap(retract->iconSize(), QIcon::Normal, QIcon::Off).mask());
}

bool MainWindow::slotShowMaximizeOrNormalize()
{
    // Toggles between the geometry saved on maximising and the primary screen's free area less one
    // pixel each way: with 1920 by 1040 free, the window becomes 1919 by 1039 at (0, 0). With no
    // primary screen only the move happens. Returns the new state.
    if (maximized) {
        setGeometry(savedGeometry);
    } else {
        savedGeometry = geometry();
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QSize available = screen->availableGeometry().size();
            resize(available.width() - 1, available.height() - 1);
        }
        move(0, 0);
    }
    maximized = !maximized;
    return maximized;
}

// --- account and feedback ---

void MainWindow::slotShowFeedBack()
{
    // A new feedback center each time; closing only hides it, and it goes
    // with the main window.
    auto* dialog = new FeedbackDialog(this, userInfoApi, Qt::Dialog | Qt::WindowCloseButtonHint);
    // Each call makes another dialog, parented to the window.
    dialog->show();
}

// --- File panel (files, auto-save, closing, help and about: MainWindowFiles.cpp) ---

void MainWindow::slotShowFileMenu()
{
    // Raised first so it shows above the view and the other children; each opening also closes any
    // open edit dialog and updates the auto-save list.
    leftPanel->raise();
    leftPanel->show();
    closeEditDialogs();
    updateAutoSaveMenu();
}

}  // namespace ZEL
