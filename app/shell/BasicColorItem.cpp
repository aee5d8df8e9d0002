/*
 * Draws a swatch once into a pixmap that the label shows, and paints a hover outline over it only
 * while the mouse is inside; a press with any button emits the colour.
 */
#include "app/shell/BasicColorItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

BasicColorItem::BasicColorItem(const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    setFixedSize(20, 20);
    setColor(color);
}

void BasicColorItem::setColor(const QColor& color)
{
    currentColor = color;
    QPixmap picture(20, 20);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // rect() matches the 20 x 20 pixmap because the constructor fixes the widget size first; the
    // white fills the corners left outside the rounded shape.
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(currentColor);
    // Roundness 3 (per cent of half a side): corners barely rounded.
    p.drawRoundedRect(QRectF(0, 0, 20, 20), 3, 3, Qt::RelativeSize);
    p.end();
    setPixmap(picture);
}

void BasicColorItem::enterEvent(QEvent* event)
{
    mouseOver = true;
    // update() repaints at once, so the outline appears or goes as the mouse crosses the edge.
    update();
    QLabel::enterEvent(event);
}

void BasicColorItem::leaveEvent(QEvent* event)
{
    mouseOver = false;
    update();
    QLabel::leaveEvent(event);
}

void BasicColorItem::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!mouseOver)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Source mode writes the white outline over the swatch pixels as they are instead of blending
    // it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    // 19 rather than 20 puts the outline's path on the last pixel row and column instead of just
    // past them.
    p.drawRoundedRect(QRectF(0, 0, 19, 19), 3, 3, Qt::RelativeSize);
}

void BasicColorItem::mousePressEvent(QMouseEvent* event)
{
    emit itemClickedSignal(currentColor);
    event->accept();
}
