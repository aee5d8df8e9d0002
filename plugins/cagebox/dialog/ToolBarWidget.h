#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace ZEL {
namespace CageModeling {

class OperationManager;
class RulerDialog;

// The two-row panel at the top of the cage dialog: design buttons (new,
// load, save, undo, redo, replay) and operation buttons (extrude,
// translate, smooth, split, merge, ruler) in the first row, the current
// operation's options and Apply in the second. It drives the manager and
// the active operation, tells the pick-mode panel which operation is on
// (enableSidebarButtons) and asks the dialog for services through
// signalToolbar: (1, 0, 1, "") resets the operation tools, (1, 2, 0, path)
// saves a picture of the view (the dialog tells whether it could through
// pictureSaved).
class ToolBarWidget : public QWidget {
    Q_OBJECT

public:
    ToolBarWidget(OperationManager* manager, QWidget* parent = nullptr);
    ~ToolBarWidget() override;

    void updateSplitFaceUI();
    // Unchecks every operation button and removes the operation; the
    // camera takes the mouse again.
    void resetOperationTools();
    // Asks for the initial size of a new design; 0 when cancelled.
    double askInitCageSize();
    // One step of the replay animation.
    void replayStepOnce();
    // Ends a running replay where it is.
    void stopReplay();

    int replayStep = -1;
    int replayTimerId = 0;
    int firstRowHeight = 80;
    int buttonPaddingBottom = 10;
    int secondRowHeight = 30;
    int buttonIconSize = 50;
    OperationManager* manager;  // not owned
    QList<QToolButton*> mainButtons;
    QList<QToolButton*> operationButtons;
    QButtonGroup* operationGroup = nullptr;
    QToolButton* applyButton = nullptr;
    QList<QRadioButton*> sharpnessButtons;
    QHBoxLayout* optionsRow = nullptr;
    QWidget* splitMethodPanel = nullptr;
    QComboBox* splitMethodCombo = nullptr;
    QCheckBox* adsorbCheck = nullptr;
    QComboBox* adsorbCombo = nullptr;
    QWidget* splitRatioPanel = nullptr;
    QSpinBox* splitRatioSpin = nullptr;
    QWidget* distancePanel = nullptr;
    QDoubleSpinBox* distanceSpin = nullptr;
    QWidget* countPanel = nullptr;
    QSpinBox* countSpin = nullptr;
    QCheckBox* smoothSmartCheck = nullptr;
    QCheckBox* mergeSmartCheck = nullptr;
    QWidget* sharpnessPanel = nullptr;
    RulerDialog* rulerDialog = nullptr;
    bool unsaved = false;
    // Set by whoever answers the request to save a picture of the view.
    bool pictureSaved = false;

    // The file dialogs and the message box of load, save and export; tests
    // answer them without a modal loop. chooseFile returns the chosen path,
    // empty when the user gave up; a name to save under has the chosen
    // filter's suffix when it was typed without one.
    std::function<QString(const QString& title, const QString& folder, const QString& filter,
                          bool forSaving)>
        chooseFile;
    std::function<void(const QString& text)> showMessage;

signals:
    void signalToolbar(int a, int b, int c, QString s = QString());
    void enableSidebarButtons(int operation);

public slots:
    void slotUndo();
    void slotRedo();
    void slotReplay();
    void slotLoad();
    void slotSave();
    void slotExport();
    void slotButtonClick(int id, bool checked);
    void slotGenerateCube();
    void slotGenerateSphere();
    void slotGenerateCylinder();
    void slotSpinboxClick(int value);
    void slotDistspinboxClick(double value);
    void slotSetDistspinboxValue(float value);
    void slotApplyButtonClick();
    void slotChangeValue(int t);
    void slotCheckboxClick(bool checked);
    void slotRadiobuttonClick(int bid, bool t);
    void slotSplitMethodChanged(int state);
    void slotAdsorbClick(int state);
    void slotAdsorbTypeChanged(int type);
    void slotCheckButtonEnable();
    void slotUndoButtonEnable(bool b);
    void slotRulerQuit();

protected:
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    QToolButton* addMainButton(QHBoxLayout* row, const QString& text, const QString& tooltip,
                               const QString& icon, int stretch = 0);
    QWidget* labelled(const QString& label, QWidget* control);
    void newDesign(int type);
    void applyActive();
};

}  // namespace CageModeling
}  // namespace ZEL
