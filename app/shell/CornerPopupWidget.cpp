/*
 * Draws a square widget as a filled right triangle in its lower right half and masks it to that
 * triangle, so clicks outside the triangle do not reach it. Entering and leaving switch the fill
 * between the normal and hover colours, and a disabled widget is drawn grey. A press opens the
 * given menu at the widget's bottom-right corner, unless there is no menu or it is already shown.
 */
#include "app/shell/CornerPopupWidget.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QRegion>

namespace ZEL {

CornerPopupWidget::CornerPopupWidget(QWidget* parent, int size, QMenu* menu, QColor normal,
                                     QColor hover)
    : QWidget(parent)
    , cornerSize(size)
    , shownColor(normal)
    , normalColor(normal)
    , hoverColor(hover)
    , popupMenu(menu)
{
    setFixedSize(size, size);
    // The corners are (size, size), (size, 0) and (0, size), so the right angle sits at the bottom
    // right.
    triangle.moveTo(size, size);
    triangle.lineTo(size, 0);
    triangle.lineTo(0, size);
    triangle.lineTo(size, size);
    setMask(QRegion(triangle.toFillPolygon().toPolygon()));
    installEventFilter(this);
}

bool CornerPopupWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter) {
            shownColor = hoverColor;
            repaint();
        } else if (event->type() == QEvent::Leave) {
            shownColor = normalColor;
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CornerPopupWidget::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    if (!popupMenu || popupMenu->isVisible())
        return;
    popupMenu->popup(mapToGlobal(rect().bottomRight()));
}

void CornerPopupWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillPath(triangle, isEnabled() ? shownColor : QColor(Qt::gray));
}

}  // namespace ZEL
