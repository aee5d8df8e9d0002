#pragma once

#include "common/Vec.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDoubleSpinBox;

namespace ZEL {

class OperationManager;

// The "Symmetrize" panel: the coordinate plane ("XY", "ZX" or "YZ") that
// the mirror plane is parallel to, and the plane's signed distance from the
// centre of the selection. Every change goes to the scene's mirror preview
// through updateSymmPlaneCenter; OK makes mirrored copies of the selected
// models through the operation manager as one undoable mirror, Cancel (and
// the title bar's close button, and Escape) make nothing. The panel itself
// never changes a model.
//
// Made once by the main window as its child and reused; each opening sets
// the centre, resets the inputs to "XY" and sends the first preview.
class SymmetrizeModelDialog : public QDialog {
    Q_OBJECT

public:
    SymmetrizeModelDialog(QWidget* parent, OperationManager* manager);
    ~SymmetrizeModelDialog() override;

    void setPlaneCenter(Vec3 c) { center = c; }
    int planeIndex() const;
    // "XY" and a distance that puts the plane through the origin.
    void resetInputs();
    // The mirror plane's coordinate on its normal axis (z for "XY", y for
    // "ZX", x for "YZ"). The operation manager reads it, with the plane
    // name, from the panel when OK hands it the panel.
    double planePosition() const;
    // A copy of the plane chosen at OK; empty after Cancel.
    QString getPlaneName() const { return planeName; }

    // Escape and close() end the panel as Cancel does.
    void reject() override;

    // Signed distance of the plane from center along axis; the distance
    // box's value.
    double distance = 0.0;
    QString planeName = QStringLiteral("XY");
    QDoubleSpinBox* distanceBox = nullptr;
    QComboBox* planeCombo = nullptr;
    Vec3 center;                  // centre of the selection's box
    Vec3 axis{0.0, 0.0, 1.0};     // unit normal of the chosen plane
    OperationManager* manager = nullptr;  // not owned

signals:
    void updateSymmPlaneCenter(Vec3 center, Vec3 axis, double length);
    void symmDialogClose();

public slots:
    void slotOk();
    void slotCancel();
    void slotPlaneChange(int i);
    void slotChangeDist(double val);

private:
    // Hands the end of the panel to the operation manager.
    void finishOperation(bool confirmed);

    bool ending = false;
};

}  // namespace ZEL
