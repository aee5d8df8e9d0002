#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace ZEL {
namespace CageModeling {

class OperationManager;

// The pick-mode panel on the right of the cage dialog: a status picture of
// the current pick mode and the face, edge and vertex buttons (the pick
// bits 1, 2, 4), enabled as the active operation allows. Translate,
// smooth, merge and the ruler each remember their own last pick mode.
class SideBarWidget : public QWidget {
    Q_OBJECT

public:
    SideBarWidget(OperationManager* manager, QWidget* parent = nullptr);

    // The operation the tool panel turned on (-1 none).
    void setOperation(int op);
    // Sets the manager's pick mode and shows it.
    void showPickMode(int mode);

    int headerHeight = 80;
    int panelWidth = 52;
    int iconSize = 44;
    QList<QToolButton*> pickButtons;
    OperationManager* manager;  // not owned
    QPixmap statusPicture;
    QLabel* statusLabel = nullptr;
    QVBoxLayout* layout = nullptr;
    int operation = -1;
    int translateMode = 7;
    int smoothMode = 7;
    int mergeMode = 6;
    int rulerMode = 7;

signals:
    void updateSplitFaceUI();

public slots:
    void slotButtonClick(int bid, bool t);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void enableButtons(bool face, bool others);
};

}  // namespace CageModeling
}  // namespace ZEL
