#pragma once

#include "common/Vec.h"

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;

namespace ZEL {

class OperationManager;

// The "Copies Array" panel: how many extra cells of the selected models
// are laid out along X and along Y, and the spacing from a model to its
// copy in the next cell. Every change goes to the scene's copy preview
// through updateCopyPreseePara; OK makes the copies through the operation
// manager as one undoable array copy, Cancel (and the title bar's close
// button, and Escape) make nothing. The panel itself never changes a model.
//
// Made once by the main window as its child and reused: each opening sets
// every value afresh (slotInit). While it is open the operation manager's
// dialog mode is on; both ends of the panel switch it off.
class CopyModelsDialog : public QDialog {
    Q_OBJECT

public:
    CopyModelsDialog(QWidget* parent, OperationManager* manager);
    ~CopyModelsDialog() override;

    // Escape and close() end the panel as Cancel does.
    void reject() override;

    QDoubleSpinBox* xOffsetBox = nullptr;
    QDoubleSpinBox* yOffsetBox = nullptr;
    QSpinBox* xCountBox = nullptr;  // extra cells along X
    QSpinBox* yCountBox = nullptr;  // extra cells along Y
    // (X offset, Y offset, 1.0) and (X count, Y count, 1) as last taken from
    // the boxes; zero until then. The operation manager reads them from the
    // panel when OK hands it the panel.
    Vec3 offsets;
    Vec3i counts;
    OperationManager* manager = nullptr;  // not owned

signals:
    void updateCopyPreseePara(int xn, int yn, int zn, double xdist, double ydist, double zdist);
    void copyDialogClose();

public slots:
    void slotOk();
    void slotCancel();
    void slotUpdatePara(double val);
    void slotUpdatePara(int val);
    // Starting values for a selection whose box measures modelScale: one
    // extra cell along X, none along Y, offsets of the box size + 5 mm.
    void slotInit(Vec3 modelScale);

private:
    void takeValues();
    // Hands the end of the panel to the operation manager.
    void finishOperation(bool confirmed);

    bool ending = false;
};

}  // namespace ZEL
