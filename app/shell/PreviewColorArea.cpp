#include "app/shell/PreviewColorArea.h"

#include <QPainter>

PreviewColorArea::PreviewColorArea(QWidget* parent)
    : QWidget(parent)
{
}

void PreviewColorArea::setInitColor(const QColor& color)
{
    m_initColor = color;
    repaint();
}

void PreviewColorArea::setNewColor(const QColor& color)
{
    m_newColor = color;
    update();
}

void PreviewColorArea::svChangedSlot(int h, int s, int v)
{
    m_newColor = QColor::fromHsv(h, s, v, 255);
    update();
    emit svChangedSignal(h, s, v);
}

void PreviewColorArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int half = width() / 2;
    p.fillRect(QRect(0, 0, half, height()), m_initColor);
    p.fillRect(QRect(half, 0, half, height()), m_newColor);
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void PreviewColorArea::resizeEvent(QResizeEvent*)
{
    update();
}
