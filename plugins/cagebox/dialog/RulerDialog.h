#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace ZEL {
namespace CageModeling {

class OperationManager;

// The small window of the measuring tool: the manager's pick centres,
// newest first and numbered from 1 (the two newest in red), and the
// distance between the last two with its XY, YZ and XZ projections, all in
// model millimetres (cage units x 20). Not modal; the tool panel shows it
// with the Ruler button and hides it when another tool starts.
class RulerDialog : public QDialog {
    Q_OBJECT

public:
    RulerDialog(OperationManager* manager, QWidget* parent = nullptr);
    ~RulerDialog() override;

    OperationManager* manager;  // not owned
    QTextEdit* pointsView = nullptr;
    QLineEdit* distanceEdit = nullptr;
    QLineEdit* xyEdit = nullptr;
    QLineEdit* yzEdit = nullptr;
    QLineEdit* xzEdit = nullptr;
    QPushButton* clearButton = nullptr;

public slots:
    // Rebuilds the list and the four distances from the pick centres.
    void updateInfo();
    // Forgets the picks (the view follows through the manager's signal).
    void clearRuler();
    // Forgets the picks and hides the window.
    void hide();
};

}  // namespace CageModeling
}  // namespace ZEL
