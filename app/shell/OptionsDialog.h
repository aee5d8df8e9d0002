#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>

class QCheckBox;
class QComboBox;

// The view and snapping options of the 3D view: perspective or orthographic
// projection, point or face rendering, and snapping of dragged and imported
// models with a step of 0.1, 0.5, 1 or 5 mm. Every change takes effect at
// once; OK only closes, Cancel returns to the states the dialog was built
// with (the defaults) and closes.
//
// The dialog reaches the view and the operation manager through its signals:
//   signalProjectView   -> ZEL::ModelScene::slotSetOrthView
//   signalRenderView    -> ZEL::ModelScene::slotSwitchRendertype
//   signalAdsorbEnabled -> ZEL::OperationManager::setAdsorbEnabled
//   signalAdsorbStep    -> ZEL::OperationManager::setAdsorbStep
class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* parent = nullptr);

    QComboBox* projectionCombo() const { return projectionBox; }
    QComboBox* renderCombo() const { return renderBox; }
    QCheckBox* adsorbCheck() const { return adsorbBox; }
    QComboBox* stepCombo() const { return stepBox; }
    // The snapping steps in millimetres, indexed like the step combo box.
    QList<double> steps() const { return stepSizes; }

signals:
    // true for orthographic, false for perspective projection.
    void signalProjectView(bool t);
    // 0 point render, 1 face render.
    void signalRenderView(int t);
    void signalAdsorbEnabled(bool enabled);
    // Millimetres.
    void signalAdsorbStep(double step);

public slots:
    void slotChangeRener(int t);
    void slotChangeProject(int t);
    void slotSetDefaultValues();
    void slotOkAndClose();
    void slotCancelAndClose();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Recorded {
        int step = 2;
        int projection = 0;
        int render = 1;
        bool adsorb = false;
    };

    void setAdsorb(bool enabled);

    QComboBox* projectionBox = nullptr;
    QComboBox* renderBox = nullptr;
    QCheckBox* adsorbBox = nullptr;
    QComboBox* stepBox = nullptr;
    QPoint dragOffset;
    QList<double> stepSizes;
    Recorded recordedSettings;
};
