#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>

class BasicColorArea;
class CustomColorArea;
class HColorArea;
class PreviewColorArea;
class QEventLoop;
class QHBoxLayout;
class QPushButton;
class QSpinBox;
class QTabWidget;
class SVColorArea;

// The colour picker for the selected models: a palette, a hue bar with a
// saturation-value field, a preview of the old and new colour, six user
// colours and, behind the "more" button, spin boxes for H, S, V, R, G and B.
//
// Every colour the user picks goes out at once through signalCurrentColor, so
// that the models follow live; Cancel (also the close button and Escape)
// sends signalCancelChange and the receiver puts the old colours back.
//
// Use:
//   dialog->setInitColor(firstSelectedColor);
//   connect(dialog, &ColorDialog::signalCurrentColor, scene, ...);
//   connect(dialog, &ColorDialog::signalCancelChange, scene, ...);
//   dialog->execAt(x(), y(), width());   // 0 after OK, 1 after Cancel
class ColorDialog : public QDialog {
    Q_OBJECT

public:
    explicit ColorDialog(QWidget* parent = nullptr);

    // Shows the dialog near the right edge of the reference rectangle whose
    // global top-left corner is (x, y) and whose width is given, on the
    // "Basic" page, and waits until OK (returns 0) or Cancel (returns 1).
    int execAt(int x, int y, int width);

    // The left half of the preview: the colour the models had.
    void setInitColor(const QColor& color);

    // The colour picked so far.
    QColor currentColor() const;
    int currentHue() const { return state.hue; }

    // The parts, for the window that hosts the dialog and for tests.
    HColorArea* hueArea() const { return hueColorArea; }
    SVColorArea* svArea() const { return svColorArea; }
    PreviewColorArea* previewArea() const { return preview; }
    BasicColorArea* basicArea() const { return basicColorArea; }
    CustomColorArea* customArea() const { return customColorArea; }
    QWidget* editPanel() const { return editPanelWidget; }
    QTabWidget* tabWidget() const { return tabs; }
    QPushButton* moreButton() const { return moreToggleButton; }
    QSpinBox* hSpinBox() const { return hSpin; }
    QSpinBox* sSpinBox() const { return sSpin; }
    QSpinBox* vSpinBox() const { return vSpin; }
    QSpinBox* rSpinBox() const { return rSpin; }
    QSpinBox* gSpinBox() const { return gSpin; }
    QSpinBox* bSpinBox() const { return bSpin; }

signals:
    void signalCurrentColor(QColor color);
    void signalCancelChange();

public slots:
    void slotScaleWidget(bool);
    void slotChangeColor(int h, int s, int v);
    void slotColorItemSelc(QColor color);
    void slotAddCustomColor();
    void slotOkBtnClicked();
    void slotCancelBtnClicked();
    void slotHValueChanged(int h);
    void slotSValueChanged(int s);
    void slotVValueChanged(int v);
    void slotRValueChanged(int r);
    void slotGValueChanged(int g);
    void slotBValueChanged(int b);
    void slotUpdateEditData(int h, int s, int v);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct State {
        int hue = 0;
        int saturation = 0;
        int value = 0;
        bool pressed = false;
        QPoint pressOffset;
    };

    // Sets the updating flag for its lifetime and restores the former value.
    class Updating {
    public:
        explicit Updating(bool& flag) : guardedFlag(flag), previousValue(flag) { guardedFlag = true; }
        ~Updating() { guardedFlag = previousValue; }
        Updating(const Updating&) = delete;
        Updating& operator=(const Updating&) = delete;

    private:
        bool& guardedFlag;
        bool previousValue;
    };

    QWidget* buildTitle();
    void buildTabs();
    void buildEditPanel();
    void applyRgb(const QColor& color);
    void applyHsvComponent();
    void finish(int result);

    State state;
    QEventLoop* runningLoop = nullptr;

    HColorArea* hueColorArea = nullptr;
    SVColorArea* svColorArea = nullptr;
    PreviewColorArea* preview = nullptr;
    BasicColorArea* basicColorArea = nullptr;
    CustomColorArea* customColorArea = nullptr;

    QWidget* editPanelWidget = nullptr;
    QHBoxLayout* fieldBox = nullptr;
    QTabWidget* tabs = nullptr;

    QPushButton* addButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* moreToggleButton = nullptr;

    QSpinBox* hSpin = nullptr;
    QSpinBox* sSpin = nullptr;
    QSpinBox* vSpin = nullptr;
    QSpinBox* rSpin = nullptr;
    QSpinBox* gSpin = nullptr;
    QSpinBox* bSpin = nullptr;

    int dialogResult = 0;
    bool updateInProgress = false;
    bool compact = true;
};
