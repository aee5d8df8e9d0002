#include "app/shell/MainWindow.h"

#include "ShellTestSupport.h"

#include "app/editing/CopyModelsDialog.h"
#include "app/editing/OperationManager.h"
#include "app/editing/SymmetrizeModelDialog.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/online/AccountInfoDialog.h"
#include "app/online/LoginDlg.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/UserInfoApi.h"
#include "app/shell/ColorAction.h"
#include "app/shell/ColorDialog.h"
#include "app/shell/MyWidget.h"
#include "app/shell/PluginManager.h"
#include "app/shell/PopupToolButton.h"
#include "app/shell/PreviewColorArea.h"
#include "app/shell/SceneSetup.h"
#include "app/view/ModelScene.h"
#include "common/UiGlobals.h"
#include "common/view/RenderWidget.h"
#include "tests/online/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// Readable points in failure messages.
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}

namespace {

// A scene with its operation manager and a main window around it, as the
// program builds them after the login (here without a login dialog).
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<ZEL::ModelScene>();
        ZEL::setUpModelScene(scene.get());
        window = std::make_unique<ZEL::MainWindow>(scene.get());
        scene->mainWindow = window.get();
    }

    void TearDown() override
    {
        window.reset();
        scene.reset();
    }

    ZEL::OperationManager* manager() const { return scene->operationManager.get(); }

    // Resizes the (hidden) window and delivers the resize event at once.
    void resizeTo(int w, int h)
    {
        const QSize old = window->size();
        window->resize(w, h);
        QResizeEvent event(QSize(w, h), old);
        QCoreApplication::sendEvent(window.get(), &event);
    }

    std::unique_ptr<ZEL::ModelScene> scene;
    std::unique_ptr<ZEL::MainWindow> window;
};

// The File panel's help and auto-save menus open beside their buttons also
// when the window manager has put the main window somewhere else than Qt
// last read (it places a new window only after Qt has read its position,
// now and then on a busy machine): the window system's presses tell where
// the window really is.
class FilePanelMenus : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window->resize(760, 560);
        window->move(0, 0);
        window->show();
        window->slotShowFileMenu();
    }

    QToolButton* panelButton(const QString& text) const
    {
        for (auto* b : window->filePanelColumn()->findChildren<QToolButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // A press and a release at local in button as the window system
    // delivers them while the window lies moved by off from where Qt last
    // read its position: the screen position is the true one.
    static void clickAsMoved(QToolButton* button, const QPoint& local, const QPoint& off)
    {
        const QPoint global = button->mapToGlobal(local) + off;
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
    }
};

TEST_F(MainWindowTest, BuildsTheFramelessWindowWithItsThreeTabs)
{
    EXPECT_EQ(ZEL::MainWindow::instance, window.get());
    EXPECT_EQ(mainWindowInstance, window.get());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window->contextMenuPolicy(), Qt::PreventContextMenu);
    EXPECT_TRUE(window->acceptDrops());

    QTabWidget* tabs = window->sideBarWidget();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->objectName(), QStringLiteral("SIDEBAR"));
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Design"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral(" WareHouse"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("3DPrint"));
    EXPECT_EQ(tabs->widget(0)->objectName(), QStringLiteral("sidebar tool box"));
    EXPECT_EQ(tabs->width(), 300);
    EXPECT_EQ(window->sideBarReservedWidth(), 300);

    // Rows: title bar, tool bar, view with side bar, status strip; each
    // splitter's handle 0 is disabled, the handles between its widgets not.
    auto* rows = qobject_cast<QSplitter*>(window->centralWidget());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->orientation(), Qt::Vertical);
    ASSERT_EQ(rows->count(), 4);
    auto* columns = qobject_cast<QSplitter*>(rows->widget(2));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->widget(0), window->view());
    EXPECT_EQ(columns->widget(1), tabs);
    for (QSplitter* splitter : {rows, columns}) {
        EXPECT_FALSE(splitter->handle(0)->isEnabled());
        for (int i = 1; i < splitter->count(); ++i)
            EXPECT_TRUE(splitter->handle(i)->isEnabled()) << i;
    }

    // The render widget is the scene's view.
    EXPECT_EQ(scene->renderWidget.data(), window->view());
    EXPECT_EQ(window->mainToolBar()->height(), 74);
    EXPECT_EQ(window->mainToolBar()->contextMenuPolicy(), Qt::PreventContextMenu);

    // The account dialog is made with the window, hidden, before the title
    // bar's user button can open it.
    const QList<AccountInfoDialog*> accounts = window->findChildren<AccountInfoDialog*>();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(AccountInfoDialog::instance(), accounts.front());
    EXPECT_TRUE(accounts.front()->isHidden());
}

TEST_F(MainWindowTest, ToolBarHoldsTwentyEntriesInOrder)
{
    const QList<QAction*> actions = window->mainToolBar()->actions();
    ASSERT_EQ(actions.size(), 20);
    const QStringList texts = {"menu", "Import Model...", "Export Model...", "",
                               "Undo", "Redo", "Move", "Rotate", "Scale", "Copy",
                               "Symmetrize", "Advanced Align", "", "", "Boolean-Minus",
                               "Group", "", "", "Color", "Hole"};
    for (int i = 0; i < actions.size(); ++i) {
        if (!texts.at(i).isEmpty()) {
            EXPECT_EQ(actions.at(i)->text(), texts.at(i)) << "entry " << i;
        }
    }
    EXPECT_TRUE(actions.at(3)->isSeparator());
    EXPECT_TRUE(actions.at(17)->isSeparator());
    QToolBar* bar = window->mainToolBar();
    EXPECT_EQ(bar->widgetForAction(actions.at(12)), window->removeTool());
    EXPECT_EQ(bar->widgetForAction(actions.at(13)), window->booleanTool());
    EXPECT_EQ(bar->widgetForAction(actions.at(16)), window->ungroupTool());

    // Plain tool buttons are 58 x 74; the drop-down buttons have the same
    // size of their own.
    EXPECT_EQ(bar->widgetForAction(actions.at(6))->size(), QSize(58, 74));
    EXPECT_EQ(window->removeTool()->size(), QSize(58, 74));

    EXPECT_EQ(window->booleanTool()->mainButton()->shortcut(), QKeySequence(QStringLiteral("B")));
    EXPECT_EQ(window->toolAction(QStringLiteral("Group"))->shortcut(),
              QKeySequence(QStringLiteral("G")));
    EXPECT_EQ(window->ungroupTool()->mainButton()->shortcut(),
              QKeySequence(QStringLiteral("Shift+G")));
    EXPECT_EQ(window->holeAction()->shortcut(), QKeySequence(QStringLiteral("H")));
    EXPECT_EQ(window->toolAction(QStringLiteral("undo"))->shortcut(),
              QKeySequence(QKeySequence::Undo));
}

// The boolean drop-down button follows the selection only in a window built
// for a signed-in account (a user id above 0).
TEST_F(MainWindowTest, TheBooleanButtonFollowsTheSelectionOnlyForASignedInAccount)
{
    const struct {
        bool loginDialog;
        int userId;
        bool follows;
    } cases[] = {{false, 0, false}, {true, 0, false}, {true, 7, true}};
    for (const auto& c : cases) {
        window.reset();
        scene->mainWindow = nullptr;
        startSignedOut();
        std::unique_ptr<ZEL::LoginDlg> login;
        if (c.loginDialog) {
            login = std::make_unique<ZEL::LoginDlg>(nullptr,
                                                    std::make_shared<MemoryPasswordStore>());
            // No service: the window's account requests fail at once.
            login->accountClient()->setAddresses(
                ZEL::ServiceAddresses::allAt(QStringLiteral("http://127.0.0.1:1")));
            login->userId = c.userId;
        }
        window = std::make_unique<ZEL::MainWindow>(scene.get());
        scene->mainWindow = window.get();
        QWidget* boolean = window->booleanTool()->mainButton();
        EXPECT_FALSE(boolean->isEnabled()) << c.userId;
        emit manager()->signalModelsSelected(true);
        EXPECT_EQ(boolean->isEnabled(), c.follows) << c.loginDialog << " " << c.userId;
        emit manager()->signalModelsSelected(false);
        EXPECT_FALSE(boolean->isEnabled()) << c.userId;
        window.reset();
        scene->mainWindow = nullptr;
    }
}

TEST_F(MainWindowTest, ToolsFollowTheOperationManagersSignals)
{
    const QStringList selectionBound = {"Move",           "Rotate", "Scale", "Copy",
                                        "Symmetrize",     "Advanced Align",
                                        "Boolean-Minus",  "Color",  "Hole"};
    auto check = [&](bool enabled) {
        for (const QString& name : selectionBound)
            EXPECT_EQ(window->toolAction(name)->isEnabled(), enabled) << name.toStdString();
        EXPECT_EQ(window->removeTool()->mainButton()->isEnabled(), enabled);
        // No account is signed in here: the booleans stay off.
        EXPECT_FALSE(window->booleanTool()->mainButton()->isEnabled());
    };
    check(false);
    EXPECT_FALSE(window->toolAction(QStringLiteral("undo"))->isEnabled());
    EXPECT_FALSE(window->toolAction(QStringLiteral("redo"))->isEnabled());
    EXPECT_FALSE(window->toolAction(QStringLiteral("Group"))->isEnabled());
    EXPECT_FALSE(window->ungroupTool()->mainButton()->isEnabled());

    emit manager()->signalModelsSelected(true);
    check(true);
    emit manager()->signalModelsSelected(false);
    check(false);

    emit manager()->signalUndoable(true);
    emit manager()->signalRedoable(true);
    emit manager()->signalGroupEnable(true);
    emit manager()->signalUngroupEnable(true);
    EXPECT_TRUE(window->toolAction(QStringLiteral("undo"))->isEnabled());
    EXPECT_TRUE(window->toolAction(QStringLiteral("redo"))->isEnabled());
    EXPECT_TRUE(window->toolAction(QStringLiteral("Group"))->isEnabled());
    EXPECT_TRUE(window->ungroupTool()->mainButton()->isEnabled());

    // The end of a boolean-minus run unchecks its action.
    QAction* minus = window->booleanMinusAction();
    minus->setChecked(true);
    emit manager()->signalBooleanOperationEnd(false);
    EXPECT_FALSE(minus->isChecked());

    emit manager()->signalSetCursor(int(Qt::WaitCursor));
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
}

TEST(MainWindowSpacingTest, RuleForWidthsAndSideBars)
{
    struct Case {
        int width;
        int sideBar;
        int entries;
        int spacing;
    };
    const Case cases[] = {
        {1100, 300, 20, 0},   // (1099 - 300 - 11) / 18 = 43: below 60
        {1920, 300, 20, 29},  // (1919 - 300 - 11) / 18 = 89
        {1920, 260, 20, 31},  // side bar shown again: 1648 / 18 = 91
        {1920, 0, 20, 46},    // side bar hidden: 1908 / 18 = 106
        {1100, 0, 20, 0},     // 1088 / 18 = 60: exactly 60 gives 0
        {1920, 300, 2, 0},    // a tool bar of two entries is left alone
        {1920, 300, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZEL::MainWindow::toolBarSpacing(c.width, c.sideBar, c.entries), c.spacing)
            << c.width << " " << c.sideBar << " " << c.entries;
    }
}

TEST_F(MainWindowTest, ToolBarSpacingFollowsTheWindowWidth)
{
    resizeTo(1100, 700);
    EXPECT_EQ(window->mainToolBar()->styleSheet(), QStringLiteral("QToolBar{spacing:0;}"));
    resizeTo(1920, 1000);
    EXPECT_EQ(window->mainToolBar()->styleSheet(), QStringLiteral("QToolBar{spacing:29;}"));

    // Folding the side bar away and back: 0, then 260 is reserved.
    window->slotRightSideBarWidgetStretch();
    EXPECT_TRUE(window->sideBarWidget()->isHidden());
    EXPECT_EQ(window->sideBarReservedWidth(), 0);
    resizeTo(1920, 1000);
    EXPECT_EQ(window->mainToolBar()->styleSheet(), QStringLiteral("QToolBar{spacing:46;}"));
    window->slotRightSideBarWidgetStretch();
    EXPECT_FALSE(window->sideBarWidget()->isHidden());
    EXPECT_EQ(window->sideBarReservedWidth(), 260);
    resizeTo(1920, 1000);
    EXPECT_EQ(window->mainToolBar()->styleSheet(), QStringLiteral("QToolBar{spacing:31;}"));
}

TEST_F(MainWindowTest, FileMenuHidesForPressesRightOfIt)
{
    ZEL::MyWidget* panel = window->filePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->size(), QSize(150, 350));
    EXPECT_EQ(panel->pos(), QPoint(5, 127));

    struct Case {
        int x;
        bool hidden;
    };
    // The panel is 150 wide: a press at 150 or left of it keeps it.
    const Case cases[] = {{0, false}, {149, false}, {150, false}, {151, true}, {800, true}};
    for (const Case& c : cases) {
        window->slotShowFileMenu();
        ASSERT_FALSE(panel->isHidden());
        window->hideFileMenuIfOutside(c.x);
        EXPECT_EQ(panel->isHidden(), c.hidden) << "x = " << c.x;
    }

    // Losing activation folds it away too.
    window->slotShowFileMenu();
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(panel, &deactivate);
    EXPECT_TRUE(panel->isHidden());
}

// The tool bar's "menu" entry opens the File panel and, pressed again while
// it is open, keeps it open; the panel goes when the window loses the focus.
TEST_F(MainWindowTest, MenuEntryOpensTheFilePanelAndKeepsItOpen)
{
    QAction* menu = window->toolAction(QStringLiteral("menu"));
    ASSERT_NE(menu, nullptr);
    ZEL::MyWidget* panel = window->filePanel();
    for (int round = 0; round < 2; ++round) {
        menu->trigger();
        EXPECT_FALSE(panel->isHidden()) << round;
        menu->trigger();
        EXPECT_FALSE(panel->isHidden()) << round;
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(panel, &deactivate);
        EXPECT_TRUE(panel->isHidden()) << round;
    }
}

TEST_F(MainWindowTest, FilePanelButtonsAndToggles)
{
    QWidget* column = window->filePanelColumn();
    const QList<QToolButton*> buttons =
        column->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList texts;
    for (QToolButton* b : buttons)
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"Import Model...", "Export Model...", "WorkPlane",
                                  "Coordinator", "FeatureEdge", "tools", "userInfo", "feedback",
                                  "auto saved", "Help"}));
    EXPECT_EQ(window->autoSaveEntries()->objectName(), QStringLiteral("AutoSave"));
    EXPECT_FALSE(window->autoSaveEntries()->isEnabled());
    EXPECT_EQ(window->helpMenu()->actions().size(), 3);
    EXPECT_EQ(window->helpMenu()->actions().at(0)->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(window->helpMenu()->actions().at(1)->shortcut(), QKeySequence(Qt::Key_F2));

    // Unchecking a toggle switches the scene's flag and blanks the mark.
    QToolButton* workPlane = buttons.at(2);
    EXPECT_TRUE(workPlane->isChecked());
    EXPECT_TRUE(scene->showWorkPlane);
    const QImage tick = iconImage(workPlane->icon(), QSize(16, 16));
    workPlane->click();
    EXPECT_FALSE(scene->showWorkPlane);
    EXPECT_NE(iconImage(workPlane->icon(), QSize(16, 16)), tick);
    workPlane->click();
    EXPECT_TRUE(scene->showWorkPlane);
    EXPECT_EQ(iconImage(workPlane->icon(), QSize(16, 16)), tick);

    QToolButton* featureEdges = buttons.at(4);
    featureEdges->click();
    EXPECT_FALSE(scene->showFeatureEdge);
}

TEST_F(MainWindowTest, AutoSaveFolderWithoutLoginIsTheAdminFolder)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             + QStringLiteral("/TARVO/Warehouse/admin/autosave/");
    EXPECT_EQ(QDir::cleanPath(window->autoSaveFolder()), QDir::cleanPath(expected));
    EXPECT_TRUE(QDir(expected).exists());
}

TEST_F(MainWindowTest, ColourSwatchAndDialogSeed)
{
    // The swatch: a rounded square filled with the colour, white rim,
    // transparent corners.
    window->slotSetColorDialogIcon(QColor(255, 0, 0));
    const QImage swatch = iconImage(window->colorToolAction()->icon(), QSize(48, 48));
    EXPECT_EQ(QColor(swatch.pixel(24, 24)), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(swatch.pixel(1, 1)), 0);

    // No selection: the dialog keeps its seed.
    PreviewColorArea* preview = window->colorPicker()->previewArea();
    preview->setInitColor(QColor(1, 2, 3));
    window->slotSetColorDialogInitColor();
    EXPECT_EQ(preview->initColor(), QColor(1, 2, 3));

    ZEL::Model3D* model = scene->createModel(triangleMesh());
    model->setColor(ZEL::Vec4(1.0, 0.5, 0.0, 1.0));
    model->setSelected(true);
    window->slotSetColorDialogInitColor();
    EXPECT_EQ(preview->initColor(), QColor(255, 127, 0, 255));
}

TEST_F(MainWindowTest, FillTogglesBetweenTheDesktopAndTheFormerGeometry)
{
    window->setGeometry(40, 50, 1100, 700);
    const QRect before = window->geometry();
    EXPECT_TRUE(window->slotShowMaximizeOrNormalize());
    EXPECT_TRUE(window->isFilled());
    EXPECT_EQ(window->geometryBeforeFill(), before);
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(window->size(), QSize(available.width() - 1, available.height() - 1));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_FALSE(window->slotShowMaximizeOrNormalize());
    EXPECT_EQ(window->geometry(), before);
}

TEST_F(MainWindowTest, ProgressDialogs)
{
    EXPECT_EQ(window->booleanProgressDialog(), nullptr);
    window->slotBooleanProgressDialog(100);
    QPointer<QProgressDialog> first = window->booleanProgressDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->maximum(), 100);
    EXPECT_EQ(first->minimumDuration(), 500);
    EXPECT_EQ(first->labelText(), QStringLiteral("boolean operation..."));
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    // Made once: every later operation reuses it with its own maximum.
    window->slotBooleanProgressDialog(50);
    EXPECT_EQ(window->booleanProgressDialog(), first.data());
    EXPECT_EQ(first->maximum(), 50);
    runDeferredDeletes();
    EXPECT_FALSE(first.isNull());

    // The import dialog is made once and reused.
    window->slotImportProgressDialog(100);
    QProgressDialog* import = window->importProgressDialog();
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->minimumDuration(), 2000);
    window->slotImportProgressDialog(7);
    EXPECT_EQ(window->importProgressDialog(), import);
    EXPECT_EQ(import->maximum(), 7);
}

TEST_F(MainWindowTest, CopyAndMirrorToolsSeedTheirPanelsAndPreviews)
{
    // The panels float inside the window: it has to be on screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "showing the main window needs a display (Xvfb)";
    window->resize(1100, 700);
    window->show();
    // With nothing selected the box is empty: size 0, offsets 5.
    window->toolAction(QStringLiteral("Copy"))->setEnabled(true);
    window->toolAction(QStringLiteral("Copy"))->trigger();
    EXPECT_TRUE(window->copyPanel()->isVisible());
    EXPECT_TRUE(scene->renderCopyPresee);
    EXPECT_EQ(scene->copyCounts, ZEL::Vec3i(1, 0, 1));
    EXPECT_EQ(scene->copyOffsets, ZEL::Vec3(5.0, 5.0, 5.0));
    EXPECT_TRUE(manager()->dialogOpen);

    // Another tool closes the copy panel (cancelled).
    window->toolAction(QStringLiteral("Symmetrize"))->setEnabled(true);
    window->toolAction(QStringLiteral("Symmetrize"))->trigger();
    EXPECT_FALSE(window->copyPanel()->isVisible());
    EXPECT_TRUE(window->mirrorPanel()->isVisible());
    EXPECT_TRUE(scene->showSymmPlane);
    EXPECT_EQ(window->mirrorPanel()->center, ZEL::Vec3(0.0, 0.0, 0.0));
    EXPECT_EQ(window->mirrorPanel()->planeIndex(), 0);

    window->closeEditDialogs();
    EXPECT_FALSE(window->mirrorPanel()->isVisible());
    EXPECT_FALSE(manager()->dialogOpen);
}

TEST_F(MainWindowTest, RemoveToolRunsTheChosenEntry)
{
    ZEL::Model3D* a = scene->createModel(triangleMesh());
    ZEL::Model3D* b = scene->createModel(triangleMesh());
    a->setSelected(true);
    emit window->removeTool()->triggered(QStringLiteral("Remove"));
    EXPECT_EQ(scene->getModels(false), QList<ZEL::Model3D*>{b});
    // A text that is no entry does nothing.
    emit window->removeTool()->triggered(QStringLiteral("something else"));
    EXPECT_EQ(scene->getModels(false).size(), 1);
    emit window->removeTool()->triggered(QStringLiteral("remove all"));
    EXPECT_TRUE(scene->getModels(false).isEmpty());
}

TEST_F(MainWindowTest, HoleActionMakesOneRecordPerUse)
{
    ZEL::Model3D* model = scene->createModel(triangleMesh());
    model->setSelected(true);
    manager()->selectedModels();
    const int before = manager()->undoList.size();
    window->holeAction()->setEnabled(true);
    window->holeAction()->trigger();
    EXPECT_EQ(manager()->undoList.size(), before + 1);
    EXPECT_TRUE(model->isHole());
}

TEST_F(MainWindowTest, DestructionClearsTheProcessWidePointers)
{
    window.reset();
    EXPECT_EQ(ZEL::MainWindow::instance, nullptr);
    EXPECT_EQ(mainWindowInstance, nullptr);
}

}  // namespace

// The view toggles of the File panel start checked, and what they show is
// shown from the start; a click hides it again.
TEST_F(MainWindowTest, ViewTogglesShowWhatTheirCheckedStateSays)
{
    const struct {
        const char* text;
        bool ZEL::ModelScene::*shown;
    } toggles[] = {{"WorkPlane", &ZEL::ModelScene::showWorkPlane},
                   {"Coordinator", &ZEL::ModelScene::showCoordinator},
                   {"FeatureEdge", &ZEL::ModelScene::showFeatureEdge}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.text);
        QToolButton* button = nullptr;
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->text() == QLatin1String(t.text))
                button = b;
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(scene.get()->*t.shown);
        button->click();
        EXPECT_FALSE(scene.get()->*t.shown);
        button->click();
        EXPECT_TRUE(scene.get()->*t.shown);
    }
}

// The window tells the operation manager where the loaded plug-ins are, so
// Space on a selected plug-in model re-opens it in the plug-in that made it.
TEST_F(MainWindowTest, SpaceReopensASelectedModelInItsLoadedPlugin)
{
    WorkingDirectory cwd{QCoreApplication::applicationDirPath()};
    ZEL::PluginManager plugins;
    plugins.loadPlugins();
    ZEL::PluginInterface* polyCube = plugins.findById(4);
    ASSERT_NE(polyCube, nullptr);

    ZEL::Model3D* model = scene->createModelSized(ZEL::MeshGenerate::cube(1), 20.0, -1);
    model->getPluginInfo()->pluginId = 4;
    model->setSelected(true);
    manager()->selectedModels();
    int key = Qt::Key_Space;
    scene->keyRelease(&key, 0);
    EXPECT_TRUE(polyCube->property("calls").toStringList().contains(QStringLiteral("editModel")));
    runDeferredDeletes();
}

// A click on the button's text opens its menu at the button's right edge,
// level with its top; a press on its arrow opens the menu under it (Qt's
// own placement). Either way from where the button really is on the
// screen, and the window's record follows.
TEST_F(FilePanelMenus, MenusOpenBesideTheirButtonsWhereverTheWindowManagerPutTheWindow)
{
    // off: where the window really is, from the position Qt read.
    const struct {
        const char* button;
        bool arrow;
        QPoint off;
    } cases[] = {{"Help", false, {60, 40}},
                 {"auto saved", false, {60, 40}},
                 {"Help", true, {60, 40}},
                 {"Help", false, {0, 0}}};
    for (const auto& c : cases) {
        const QPoint off = c.off;
        const std::string name = std::string(c.button) + (c.arrow ? " arrow" : " text");
        window->move(0, 0);
        QToolButton* button = panelButton(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << name;
        QMenu* menu = button->menu();
        ASSERT_NE(menu, nullptr) << name;
        const QPoint corner = button->mapToGlobal(QPoint(0, 0)) + off;
        const QPoint local = c.arrow ? QPoint(button->width() - 3, button->height() / 2)
                                     : QPoint(5, button->height() / 2);

        QPoint openedAt(-1, -1);
        // The arrow runs the menu in a loop of its own; the text's click
        // pops it up and returns. The timer goes with this case.
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, menu, [menu, &openedAt] {
            if (menu->isVisible()) {
                openedAt = menu->pos();
                menu->close();
            }
        });
        closer.start(0);
        clickAsMoved(button, local, off);
        if (!c.arrow) {
            ASSERT_TRUE(menu->isVisible()) << name;
            openedAt = menu->pos();
            menu->close();
        }
        QCoreApplication::processEvents();

        if (c.arrow) {
            EXPECT_EQ(openedAt.x(), corner.x()) << name;
            EXPECT_TRUE(openedAt.y() == corner.y() + button->height()
                        || openedAt.y() + menu->height() == corner.y())
                << name << " y " << openedAt.y();
        } else {
            EXPECT_EQ(openedAt, QPoint(corner.x() + button->width(), corner.y())) << name;
        }
        EXPECT_EQ(window->pos(), off) << name;
        EXPECT_EQ(button->mapToGlobal(QPoint(0, 0)), corner) << name;
    }
}
