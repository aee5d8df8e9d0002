/*
 * Assembles the curve editor and holds the state that the canvas and dialog read from it. The
 * constructor registers resources and builds the canvas and tool strip on the shared figures
 * manager. It then seeds the manager's pen widths from the width bar, and slotSetPenWidth repeats
 * this on later changes. loadPicture sets both the picture and its display size.
 */
#include "plugins/lathe/curveeditor/CurvalioWidget.h"

#include "common/meshfile/RegularPicture.h"
#include "plugins/lathe/curveeditor/CanvasWidget.h"
#include "plugins/lathe/curveeditor/CurveEditorResources.h"
#include "plugins/lathe/curveeditor/ExternalButtonsWidget.h"
#include "plugins/lathe/curveeditor/FigureToolsWidget.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"
#include "plugins/lathe/curveeditor/penWidthWidget.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace ZEL {
namespace Curvalio {

CurvalioWidget::CurvalioWidget(QWidget* dialog)
    : QWidget(nullptr), manager(std::make_shared<FiguresManager>()), pen(QBrush(Qt::black), 1),
      dialog(dialog)
{
    // Runs before any child widget is created, so the resource paths are registered first.
    ensureCurveEditorResources();
    canvas = new CanvasWidget(manager.get(), this);
    tools = new FigureToolsWidget(manager.get(), this);
    penWidths = new penWidthWidget(this);
    setStyleSheet(QStringLiteral(
        "QToolButton{background-color: rgba(192,220,255,0);border:none;}"
        "QToolButton:hover{background-color:rgb(165,205,255);}"));
    // Copies the bar's starting widths, so the manager matches the bar before any slotSetPenWidth
    // call.
    manager->setPenWidths(penWidths->openWidth(), penWidths->closedWidth());
    penWidths->setFixedHeight(30);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(penWidths);
    layout->addWidget(canvas, 1);
}

CurvalioWidget::~CurvalioWidget() = default;

void CurvalioWidget::addToolButton(QToolButton* button)
{
    tools->functionPanel()->addButton(button);
}

bool CurvalioWidget::loadPicture(const QString& path, QSize size)
{
    pictureValue = RegularPicture::read(path);
    // A failed load or a caller-given width returns here. Neither is scaled, and the canvas state
    // is not touched.
    if (pictureValue.isNull() || size.width() != 0) {
        pictureSizeValue = size;
        return !pictureValue.isNull();
    }
    // This is whole-number division. A 2000 x 600 picture gives 2 > 1 and is scaled to 1000 x 300.
    // A 900 x 300 picture gives 0 > 0 and stays as it is.
    if (pictureValue.width() / 1000 > pictureValue.height() / 500) {
        if (pictureValue.width() > 1000)
            pictureValue = pictureValue.scaledToWidth(1000, Qt::FastTransformation);
        else if (pictureValue.height() > 500)
            pictureValue = pictureValue.scaledToHeight(500, Qt::FastTransformation);
    }
    // Drawn at its own (scaled) size.
    pictureSizeValue = pictureValue.size();
    // Only this path switches the canvas to picture state 1.
    canvas->setPictureState(1);
    return true;
}

void CurvalioWidget::getRSmode(int a)
{
    modeValue = a;
}

void CurvalioWidget::slotChangeMode(bool t)
{
    manager->setEditMode(t ? 1 : 0);
}

void CurvalioWidget::slotSetPenWidth()
{
    manager->setPenWidths(penWidths->openWidth(), penWidths->closedWidth());
}

void CurvalioWidget::paintEvent(QPaintEvent*) {}

}  // namespace Curvalio
}  // namespace ZEL
