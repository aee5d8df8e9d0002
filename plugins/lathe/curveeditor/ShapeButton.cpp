/*
 * Implements the figure-kind button. The constructor takes the tooltip and the icon outline from
 * the manager's menu entry. A click is re-emitted with the button's type id. Painting draws a
 * hover or checked background and frame, then draws the outline as a polyline centred on the
 * button.
 */
#include "plugins/lathe/curveeditor/ShapeButton.h"

#include "plugins/lathe/curveeditor/FiguresManager.h"
#include "plugins/lathe/curveeditor/ShapeFile.h"

#include <QPainter>
#include <QPolygon>

namespace ZEL {
namespace Curvalio {

ShapeButton::ShapeButton(int typeId, FiguresManager* manager, QWidget* parent)
    : QToolButton(parent), typeIdValue(typeId), manager(manager)
{
    setToolTip(manager->menuName(typeId));
    // The read result is ignored: readShapeFile clears outlinePoints first, so a failed read
    // leaves the icon empty and paints nothing.
    readShapeFile(shapeFilePath(manager->menuTypeId(typeId)), outlinePoints);
    setCheckable(true);
    connect(this, &QToolButton::clicked, this, &ShapeButton::slotClick);
}

void ShapeButton::setOutlineSize(int width, int height)
{
    outlineWidth = width;
    outlineHeight = height;
}

QPoint ShapeButton::iconPoint(const QPointF& p) const
{
    // Outline points are scaled by 0.45 of the outline size about the button centre. For example,
    // with the 21 by 21 outline and 20-pixel button that ShapesWidget sets, x = 1 lands at
    // int(9.45 + 10) = 19.
    return QPoint(int(outlineWidth * 0.45 * p.x() + width() / 2),
                  int(outlineHeight * 0.45 * p.y() + height() / 2));
}

void ShapeButton::slotClick()
{
    emit signalShapeClicked(typeIdValue);
}

void ShapeButton::enterEvent(QEvent* event)
{
    hovered = true;
    QToolButton::enterEvent(event);
}

void ShapeButton::leaveEvent(QEvent* event)
{
    hovered = false;
    QToolButton::leaveEvent(event);
}

void ShapeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(122, 176, 231));
    // The fill and frame appear only when the button is checked or hovered; when both hold, the
    // checked colour is used.
    if (isChecked() || hovered) {
        painter.fillRect(rect(), isChecked() ? QColor(201, 224, 247) : QColor(232, 239, 247));
        painter.drawRect(QRect(1, 1, width() - 2, height() - 2));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    QPolygon line;
    for (const QPointF& p : outlinePoints)
        line << iconPoint(p);
    painter.drawPolyline(line);
}

}  // namespace Curvalio
}  // namespace ZEL
