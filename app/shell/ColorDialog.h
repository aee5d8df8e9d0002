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
    int currentHue() const { return m_state.hue; }

    // The parts, for the window that hosts the dialog and for tests.
    HColorArea* hueArea() const { return m_hueArea; }
    SVColorArea* svArea() const { return m_svArea; }
    PreviewColorArea* previewArea() const { return m_preview; }
    BasicColorArea* basicArea() const { return m_basicArea; }
    CustomColorArea* customArea() const { return m_customArea; }
    QWidget* editPanel() const { return m_editPanel; }
    QTabWidget* tabWidget() const { return m_tabs; }
    QPushButton* moreButton() const { return m_moreButton; }
    QSpinBox* hSpinBox() const { return m_hSpin; }
    QSpinBox* sSpinBox() const { return m_sSpin; }
    QSpinBox* vSpinBox() const { return m_vSpin; }
    QSpinBox* rSpinBox() const { return m_rSpin; }
    QSpinBox* gSpinBox() const { return m_gSpin; }
    QSpinBox* bSpinBox() const { return m_bSpin; }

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
        explicit Updating(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
        ~Updating() { m_flag = m_old; }
        Updating(const Updating&) = delete;
        Updating& operator=(const Updating&) = delete;

    private:
        bool& m_flag;
        bool m_old;
    };

    QWidget* buildTitle();
    void buildTabs();
    void buildEditPanel();
    void applyRgb(const QColor& color);
    void applyHsvComponent();
    void finish(int result);

    State m_state;
    QEventLoop* m_loop = nullptr;

    HColorArea* m_hueArea = nullptr;
    SVColorArea* m_svArea = nullptr;
    PreviewColorArea* m_preview = nullptr;
    BasicColorArea* m_basicArea = nullptr;
    CustomColorArea* m_customArea = nullptr;

    QWidget* m_editPanel = nullptr;
    QHBoxLayout* m_fieldBox = nullptr;
    QTabWidget* m_tabs = nullptr;

    QPushButton* m_addButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_moreButton = nullptr;

    QSpinBox* m_hSpin = nullptr;
    QSpinBox* m_sSpin = nullptr;
    QSpinBox* m_vSpin = nullptr;
    QSpinBox* m_rSpin = nullptr;
    QSpinBox* m_gSpin = nullptr;
    QSpinBox* m_bSpin = nullptr;

    int m_result = 0;
    bool m_updating = false;
    bool m_compact = true;
};
