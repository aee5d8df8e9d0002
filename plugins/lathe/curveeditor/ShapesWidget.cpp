/*
 * Builds the shapes panel as a grid of one ShapeButton per FiguresManager menu entry, checking the
 * button that matches the manager's current figure type. A button click comes back through
 * slotShapeClicked, which makes that kind current and unchecks every other button.
 */
#include "plugins/lathe/curveeditor/ShapesWidget.h"

#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"
#include "plugins/lathe/curveeditor/ShapeButton.h"

#include <QGridLayout>

namespace ZEL {
namespace Curvalio {

ShapesWidget::ShapesWidget(FiguresManager* manager, CurvalioWidget* editor, QWidget* parent)
    : QWidget(parent), manager(manager), editor(editor)
{
    setWindowTitle(tr("Shapes"));
    auto* grid = new QGridLayout(this);
    const int count = manager->menuCount();
    // Columns are rounded up so that two rows hold every button: 18 entries give 9 per row, and 17
    // give 9 columns with the second row one short.
    const int columns = (count + 1) / 2;
    for (int b = 0; b < count; ++b) {
        auto* button = new ShapeButton(manager->menuTypeId(b), manager, this);
        connect(button, &ShapeButton::signalShapeClicked, this, &ShapesWidget::slotShapeClicked);
        button->setOutlineSize(21, 21);
        button->setFixedSize(20, 20);
        grid->addWidget(button, b / columns, b % columns);
        button->setChecked(button->typeId() == manager->figureType());
        buttonList.append(button);
    }
    setStyleSheet(QStringLiteral("QToolButton {border:0px;}QToolButton:hover {border:0px solid #7ab0e7;}"
                                 "QToolButton:pressed {background-color: #c9e0f7;}"));
    setFixedSize(200, 70);
}

void ShapesWidget::slotShapeClicked(int id)
{
    if (editor)
        editor->requestSelectMode(false);
    for (ShapeButton* button : buttonList) {
        if (button->typeId() == id) {
            // Only the button whose id matches sets the figure type and edit mode 0; an id that no
            // button has leaves all buttons unchecked.
            manager->setFigureType(id);
            button->setChecked(true);
            manager->setEditMode(0);
        } else {
            button->setChecked(false);
        }
    }
    update();
}

}  // namespace Curvalio
}  // namespace ZEL
