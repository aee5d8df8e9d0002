/*
 * Builds the editor's tool strip. It holds a function panel, a shapes panel given the manager and
 * the editor, and a colour panel given the manager, laid side by side with no gaps on a light grey
 * background.
 */
#include "plugins/lathe/curveeditor/FigureToolsWidget.h"

#include "plugins/lathe/curveeditor/ColorWidget.h"
#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/ExternalButtonsWidget.h"
#include "plugins/lathe/curveeditor/ShapesWidget.h"

#include <QHBoxLayout>

namespace ZEL {
namespace Curvalio {

FigureToolsWidget::FigureToolsWidget(FiguresManager* manager, CurvalioWidget* editor)
    : QWidget(nullptr)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);
    setAutoFillBackground(true);

    functions = new ExternalButtonsWidget(this);
    shapes = new ShapesWidget(manager, editor, this);
    colors = new ColorWidget(manager, this);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(functions);
    layout->addWidget(shapes);
    layout->addWidget(colors);
    // setFixedHeight changes only the height set just before, so the strip ends 1040 px wide and
    // 72 px high.
    setFixedSize(1040, 76);
    setFixedHeight(72);
}

}  // namespace Curvalio
}  // namespace ZEL
