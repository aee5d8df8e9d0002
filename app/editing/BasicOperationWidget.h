#pragma once

#include "common/Vec.h"

#include <QDialog>
#include <QList>
#include <QSize>

#include <vector>

class QDoubleSpinBox;
class QPushButton;

namespace ZEL {
class Model3D;
class ModelScene;
class OperationManager;
}  // namespace ZEL

// The numeric transform panel: the selected models are moved, scaled or
// rotated by typed numbers on one of three pages. The panel follows the
// transform handles: a handle press opens the matching page and the values
// of a drag show in it. Typed values are previewed at once by transforming
// the models directly; OK turns the previewed change into one undoable
// move, scale or rotation through the operation manager, and Cancel takes
// it back. The title bar's close button and Escape (the dialog's reject)
// only hide the panel: a pending preview stays on the models and stays
// pending. It is recorded when the manager hides the labels (slotHide), at
// the next handle press, when another tool is chosen (undo and redo
// included), when the selection it was typed for changes and before its
// models are removed, so the models never keep a change without an undo
// record.
//
// Made once by the main window with its scene and itself as parent.
class BasicOperationWidget : public QDialog {
    Q_OBJECT

public:
    BasicOperationWidget(ZEL::ModelScene* scene, QWidget* parent);
    ~BasicOperationWidget() override;

protected:
    // A key released while the panel itself holds the keyboard focus (it
    // takes it whenever it shows the values of a click on a model) still
    // acts on the view, as it would without the panel: Space re-opens a
    // plug-in model, Delete removes, the arrows nudge. Keys typed into the
    // panel's boxes stay there.
    void keyReleaseEvent(QKeyEvent* event) override;
    // However the panel goes (OK, Cancel, its close button, Escape, another
    // tool), a keyboard focus it held goes back to the view, so that the
    // view's keys work at once without another click.
    void hideEvent(QHideEvent* event) override;

public:

    void setSuppressed(bool on) { suppressed = on; }
    // Shows the panel with page index (0 move, 1 scale, 2 rotate) alone.
    void showPage(int index);
    // The centre boxes and shownCenter to the selection's centre.
    void showCenter();
    // The point that stays in place when scaling from the scale handle of
    // position code (on the bottom of the selection box).
    void scaleFixedPoint(int code);
    void setProportional(bool on);
    // models = the scene's selected visible models (a pending preview of
    // other models is recorded first).
    void refreshModels();
    // Follows a change of the selection: models are refreshed, and an open
    // panel shows the new selection's values on its page, or hides when
    // nothing is selected any more. Nothing happens while the selection is
    // the one the panel works on.
    void followSelection();

    QSize pageSize{276, 198};
    int type = 0;  // 3 rotate, 4 scale, anything else move
    int editAxis = 0;
    int showAxis = 0;
    bool suppressed = false;
    bool pending = false;
    ZEL::ModelScene* scene = nullptr;  // not owned
    std::vector<QWidget*> pages;       // move, scale, rotate
    QList<ZEL::Model3D*> models;

    QDoubleSpinBox* distanceBoxes[3] = {nullptr, nullptr, nullptr};
    QDoubleSpinBox* centerBoxes[3] = {nullptr, nullptr, nullptr};
    ZEL::Vec3 startDistance;
    ZEL::Vec3 distance;
    ZEL::Vec3 shownCenter;

    QDoubleSpinBox* sizeBoxes[3] = {nullptr, nullptr, nullptr};
    QDoubleSpinBox* ratioBoxes[3] = {nullptr, nullptr, nullptr};
    ZEL::Vec3 startSize;
    ZEL::Vec3 size;
    ZEL::Vec3 startRatio;
    ZEL::Vec3 ratio;
    ZEL::Vec3 fixedPoint;
    QPushButton* lockButton = nullptr;
    bool proportional = false;

    QDoubleSpinBox* angleBoxes[3] = {nullptr, nullptr, nullptr};
    double startAngle = 0.0;  // degrees
    double angle = 0.0;       // degrees
    ZEL::Vec3 rotationAxis;
    ZEL::Vec3 rotationCenter;

public slots:
    void slotElementTypeChanged(int type);
    void slotElementValueChanged(int, int axis, double x, double y, double z, double scaleX,
                                 double scaleY, double scaleZ);
    void slotEditValueChanged();
    void slotShowValueChanged();
    void slotCancel();
    void slotFinish();
    void slotHide();

private:
    ZEL::OperationManager* manager() const;
    void buildPages();
    QWidget* buildPage(int kind);
    // The box actions: an edit of a first-column (distance, size, angle) or
    // second-column (centre, ratio) box while it has the keyboard focus.
    void firstColumnEdited(int axis);
    void secondColumnEdited(int axis);
    // The page of type with the values of the current selection and no
    // preview: zero distance and the centre, the sizes at 100 %, zero angles.
    void showValues();
    // Gives the keyboard focus to the panel, so that values the panel sets
    // itself never count as typed.
    void takeFocus();
};
