#pragma once

#include <QList>
#include <QWidget>

namespace ZEL {
namespace Curvalio {

class CurvalioWidget;
class FiguresManager;
class ShapeButton;

// The shapes panel: one button per figure kind in two rows of nine; exactly
// one is checked, the kind new figures are made of.
class ShapesWidget : public QWidget {
    Q_OBJECT

public:
    ShapesWidget(FiguresManager* manager, CurvalioWidget* editor, QWidget* parent = nullptr);

    QList<ShapeButton*> buttons() const { return buttonList; }

public slots:
    // Leaves the select tool, makes id the kind of the next figures and
    // checks only its button.
    void slotShapeClicked(int id);

private:
    FiguresManager* manager;
    CurvalioWidget* editor;
    QList<ShapeButton*> buttonList;
};

}  // namespace Curvalio
}  // namespace ZEL
