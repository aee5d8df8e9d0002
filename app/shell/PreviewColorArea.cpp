/*
 * Paints the starting colour and the new colour as two halves inside a one-pixel outline. The
 * right half is updated by setNewColor() or by svChangedSlot(), which also forwards the HSV
 * triple.
 */
#include "app/shell/PreviewColorArea.h"

#include <QPainter>

PreviewColorArea::PreviewColorArea(QWidget* parent)
    : QWidget(parent)
{
}

void PreviewColorArea::setInitColor(const QColor& color)
{
    initialColor = color;
    repaint();
}

void PreviewColorArea::setNewColor(const QColor& color)
{
    updatedColor = color;
    update();
}

void PreviewColorArea::svChangedSlot(int h, int s, int v)
{
    updatedColor = QColor::fromHsv(h, s, v, 255);
    update();
    emit svChangedSignal(h, s, v);
}

void PreviewColorArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int half = width() / 2;
    p.fillRect(QRect(0, 0, half, height()), initialColor);
    p.fillRect(QRect(half, 0, half, height()), updatedColor);
    // The rectangle is one pixel smaller so that the outline's pen stays inside the widget.
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void PreviewColorArea::resizeEvent(QResizeEvent*)
{
    update();
}
