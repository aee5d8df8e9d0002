#pragma once

#include <QByteArray>
#include <memory>
#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class AccountInfoDialog;
class BasicOperationWidget;
class ColorDialog;
class OptionsDialog;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class ShellPrintModels;
class ShellDesignScene;
class SideBarGCodeWidget;

namespace ZEL {

class ColorAction;
class CopyModelsDialog;
class MainwindowTitleBar;
class ModelScene;
class MyWidget;
class OperationManager;
class PopupToolButton;
class RenderWidget;
class SidebarToolBox;
class SymmetrizeModelDialog;
class UserInfoApi;

// The program's one top-level window, frameless: from top to bottom the
// title bar, the tool bar of editing tools, the 3D view with the side bar to
// its right, and a thin status strip; the File panel floats over the left
// edge of the view.
//
// The window holds no document data: every model operation goes to the
// scene's operation manager, every view setting to the model scene. It is
// built around a scene that already owns its operation manager and parser
// registry, after the login.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(ModelScene* scene, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window of the process: set by the constructor, cleared by the
    // destructor.
    static MainWindow* instance;

    // The boolean progress dialog of the last slotBooleanProgressDialog(),
    // null before the first. The boolean operation drives its value and
    // cancel.
    QProgressDialog* booleanProgressDialog() const;

    // Called on every mouse press in the 3D view with its x: the File panel
    // folds away when x lies right of the panel's width.
    void hideFileMenuIfOutside(int x);

    // Finishes and closes the floating editing panels: the numeric panel,
    // the copy and mirror dialogs (cancelled) and the align dialog
    // (applied).
    void closeEditDialogs();

    // Moves the floating panels so that their right edges lie 10 pixels
    // left of the side bar's top-left corner.
    void placeFloatingPanels();

    // Tells the user, in the window's file hint, of the program's own data
    // files that cannot be opened from the working folder (the orientation
    // cube, the shape library). Returns their paths; nothing is shown when
    // all are there.
    QStringList reportMissingDataFiles();

    // The tool-bar spacing for a window width and the width reserved for
    // the side bar, given n tool-bar entries.
    static int toolBarSpacing(int windowWidth, int sideBarWidth, int entries);

    // Parts, for the start-up code and for tests.
    ModelScene* modelScene() const { return scene; }
    OperationManager* operationManager() const;
    RenderWidget* view() const { return renderWidget; }
    QTabWidget* sideBarWidget() const { return sideBar; }
    int sideBarReservedWidth() const { return sideBarWidth; }
    QToolBar* mainToolBar() const { return toolBar; }
    MainwindowTitleBar* titleBar() const { return titleBarWidget; }
    MyWidget* filePanel() const { return leftPanel; }
    QWidget* filePanelColumn() const { return leftMenuWidget; }
    QMenu* autoSaveEntries() const { return autoSaveMenu; }
    QMenu* helpMenu() const { return helpMenuWidget; }
    QAction* colorToolAction() const { return colorAction; }
    ColorAction* holeAction() const { return holeColorAction; }
    ColorDialog* colorPicker() const { return colorDialog; }
    BasicOperationWidget* numericPanel() const { return operationPanel; }
    CopyModelsDialog* copyPanel() const { return copyDialog; }
    SymmetrizeModelDialog* mirrorPanel() const { return symmetrizeDialog; }
    QAction* booleanMinusAction() const { return booleanMinusToolAction; }
    OptionsDialog* viewOptions() const { return optionsDialog; }
    PopupToolButton* removeTool() const { return removeButton; }
    PopupToolButton* booleanTool() const { return booleanButton; }
    PopupToolButton* ungroupTool() const { return ungroupButton; }
    QProgressDialog* importProgressDialog() const { return importProgress; }
    QString autoSaveFolder() const { return autoSaveDir; }
    bool isFilled() const { return maximized; }
    QRect geometryBeforeFill() const { return savedGeometry; }
    // The tool-bar action with that object name or (untranslated) text.
    QAction* toolAction(const QString& name) const;

public slots:
    bool slotShowMaximizeOrNormalize();
    void slotImportProgressDialog(int sum);
    void slotBooleanProgressDialog(int sum);
    void slotOpenFileDialog();
    void slotSaveFileDialog();
    void slotSaveAll(QCloseEvent* e);
    void slotSaveAll();
    void slotSaveSelected();
    void slotShowAbout(bool);
    void autoSave(bool t);
    void autoSave();
    void slotShowHelp(bool);
    void slotSetCursor(int i);
    void slotShowFeedBack();
    void slotRightSideBarWidgetStretch();
    void slotCopyModes();
    void slotSymmetrizeModes();
    void slotIsShowWorkPlane(bool t);
    void slotIsShowCoordinator(bool t);
    void slotIsShowFeatureEdge(bool t);
    void slotHelpMenuPop();
    void slotautoSaveMenuPop();
    void slotSetColorDialogInitColor();
    void slotSetColorDialogIcon(QColor colorGet);

    // Shows the File panel and rebuilds the restore menu (the tool-bar
    // "menu" action); an open panel stays open.
    void slotShowFileMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Tool-bar handlers.
    void slotMoveTool();
    void slotRotateTool();
    void slotScaleTool();
    void slotCopyTool();
    void slotSymmetrizeTool();
    void slotAdvancedAlignTool();
    void slotRemoveTool(QString text);
    void slotBooleanTool(QString text);
    void slotBooleanMinusTool(bool checked);
    void slotGroupTool();
    void slotUngroupTool(QString text);
    void slotColorTool();
    // The operation manager's signalButtonClicked(bool).
    void slotButtonClicked(bool suppress);
    // Shows why a file could not be opened (or only in part), in a
    // non-modal hint box that replaces the previous one, and logs it.
    void reportFileProblem(const QString& message);

private:
    void buildFilePanel();
    void buildEditingTools();
    void addUndoRedoActions();
    // Remove, the booleans, boolean minus, group and ungroup.
    void addSelectionButtons();
    void addColorActions();
    void buildFloatingPanels();
    void connectImportProgress();
    // The File panel's tools, account, feedback and restore entries.
    void addPanelEntries();
    QAction* addToolAction(const QString& icon, const QString& text, const QString& tip);
    // Enabled only while models are selected.
    void followSelection(QAction* action);
    void buildHelpMenu();
    QToolButton* addPanelButton(const QString& text, const QString& iconPath,
                                const QString& objectName);
    // Ends a suppressed numeric panel and closes the edit dialogs; every
    // tool-bar handler but Advanced Align starts with it.
    void release();
    // Rebuilds the restore menu from the auto-save folder.
    void updateAutoSaveMenu();
    // Opens a model or project file for placement in the given colour: its
    // models appear when the pointer moves over the view and follow it until
    // a click places them; the view is repainted at once.
    void openForPlacement(const QString& path, const QColor& color);
    // The folder of the auto-save ring for a user name.
    static QString autoSaveFolderFor(const QString& userName);

    ModelScene* scene = nullptr;
    RenderWidget* renderWidget = nullptr;
    QTabWidget* sideBar = nullptr;
    int sideBarWidth = 0;
    // The print tab and its view of the scene's models; the tab's
    // destructor does not use the models.
    std::unique_ptr<ShellPrintModels> printModels;
    std::unique_ptr<ShellDesignScene> designScene;
    SideBarGCodeWidget* printTab = nullptr;
    SidebarToolBox* toolBox = nullptr;
    QWidget* warehouseTab = nullptr;
    QMenuBar* mainMenuBar = nullptr;
    bool maximized = false;
    QRect savedGeometry;
    QToolBar* toolBar = nullptr;
    PopupToolButton* removeButton = nullptr;
    PopupToolButton* booleanButton = nullptr;
    PopupToolButton* ungroupButton = nullptr;
    BasicOperationWidget* operationPanel = nullptr;
    CopyModelsDialog* copyDialog = nullptr;
    SymmetrizeModelDialog* symmetrizeDialog = nullptr;
    OptionsDialog* optionsDialog = nullptr;
    UserInfoApi* userInfoApi = nullptr;
    // Made hidden with the window, before the title bar that opens it.
    AccountInfoDialog* accountDialog = nullptr;
    QProgressDialog* importProgress = nullptr;
    QPointer<QProgressDialog> booleanProgress;
    QString saveDir;
    QString openDir;
    QTimer* autoSaveTimer = nullptr;
    QString autoSaveDir;
    QAction* colorAction = nullptr;
    ColorDialog* colorDialog = nullptr;
    MyWidget* leftPanel = nullptr;
    QWidget* leftMenuWidget = nullptr;
    QVBoxLayout* leftMenuLayout = nullptr;
    QToolButton* featureEdgeButton = nullptr;
    QToolButton* coordinatorButton = nullptr;
    QToolButton* workPlaneButton = nullptr;
    QToolButton* helpButton = nullptr;
    QToolButton* autoSaveButton = nullptr;
    QMenu* autoSaveMenu = nullptr;
    QAction* clearMemoryAction = nullptr;

    MainwindowTitleBar* titleBarWidget = nullptr;
    QMenu* helpMenuWidget = nullptr;
    ColorAction* holeColorAction = nullptr;
    QAction* booleanMinusToolAction = nullptr;

    // Fingerprint of the scene at the last auto-save; empty for an empty,
    // unedited scene (MainWindowFiles.cpp).
    QByteArray autoSavedState;
};

}  // namespace ZEL
