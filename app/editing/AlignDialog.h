#pragma once

#include "common/AABB.h"
#include "common/Vec.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;

namespace ZEL {

class OperationManager;

// The "Parameters Align" panel. The models selected when the align command
// was given are the reference, the models selected by the following click
// are the moving ones. Per axis the user picks which plane of the reference
// box ("Min", "Middle" or "Max") the chosen plane of the moving box is
// brought onto; every change is previewed at once by emitting a translation
// that the operation manager applies to the selected (moving) models as one
// undoable move. Unchecking an axis returns the moving models to their
// starting position on it.
//
// Made once by the operation manager, a child of the main window, and
// reused: each opening sets both boxes and resets the choices.
class AlignDialog : public QDialog {
    Q_OBJECT

public:
    AlignDialog(QWidget* parent, OperationManager* manager);

    void setReferenceBox(const AABB& box);
    // Also takes the box's centre as the start centre.
    void setMovingBox(const AABB& box);
    // All axes checked, every choice "Middle", then aligns.
    void resetChoices();
    // Recomputes the alignment from the six choices.
    void updateAlignment();

    Vec3 startCenter;
    QString movingChoiceX = QStringLiteral("Min");
    QString movingChoiceY = QStringLiteral("Min");
    QString movingChoiceZ = QStringLiteral("Min");
    QString referenceChoiceX = QStringLiteral("Min");
    QString referenceChoiceY = QStringLiteral("Min");
    QString referenceChoiceZ = QStringLiteral("Min");
    AABB movingBox;
    AABB referenceBox;
    QCheckBox* axisBoxX = nullptr;
    QCheckBox* axisBoxY = nullptr;
    QCheckBox* axisBoxZ = nullptr;
    // Per axis: the reference choice box, then the moving choice box.
    QList<QComboBox*> axisCombosX;
    QList<QComboBox*> axisCombosY;
    QList<QComboBox*> axisCombosZ;
    // Reference X, Y, Z, then moving X, Y, Z.
    QList<QComboBox*> allCombos;
    OperationManager* manager = nullptr;

signals:
    void signalSetMoveVec(Vec3 move_vec);

public slots:
    void slotOk();
    void slotCancel();

private slots:
    void setCoordinateState(QString& state, int index);
    void slotSetXType(int state);
    void slotSetYType(int state);
    void slotSetZType(int state);

private:
    void setAxisEnabled(const QList<QComboBox*>& combos, int state);
    QComboBox* makeChoiceBox(const QString& suffix, QString& choice);
};

}  // namespace ZEL
