/*
 * A colour swatch button. A click sends its colour (type 2) or its type (any other). Hover shows
 * state 1 without overriding the selected state 2, and painting centres a framed swatch.
 */
#include "plugins/lathe/curveeditor/ColorButton.h"

#include <QPainter>

namespace ZEL {
namespace Curvalio {

ColorButton::ColorButton(int buttonType, const QColor& color, QWidget* parent)
    : QToolButton(parent), colorValue(color), buttonTypeValue(buttonType)
{
    connect(this, &QToolButton::clicked, this, &ColorButton::slotColorSelect);
}

void ColorButton::setSwatchSize(int width, int height)
{
    swatchWidth = width;
    swatchHeight = height;
}

void ColorButton::setColor(const QColor& c)
{
    colorValue = c;
    update();
}

void ColorButton::setState(int state)
{
    stateValue = state;
    update();
}

void ColorButton::slotColorSelect()
{
    // Types 0 and 1 select which colour the swatches set, and only type 2 carries a colour.
    if (buttonTypeValue == 2)
        emit signalColorSelected(colorValue);
    else
        emit signalTypeSelected(buttonTypeValue);
}

void ColorButton::enterEvent(QEvent* event)
{
    // A selected button stays selected while hovered.
    if (stateValue != 2)
        setState(1);
    QToolButton::enterEvent(event);
}

void ColorButton::leaveEvent(QEvent* event)
{
    // Leaving clears only the hover state, never a selection.
    if (stateValue == 1)
        setState(0);
    QToolButton::leaveEvent(event);
}

void ColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(122, 176, 231));
    if (stateValue == 2 || stateValue == 1) {
        painter.fillRect(rect(), stateValue == 2 ? QColor(201, 224, 247) : QColor(232, 239, 247));
        painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
    }
    const int left = (width() - swatchWidth) / 2;
    const int top = (height() - swatchHeight) / 2;
    painter.setPen(Qt::gray);
    painter.drawRect(QRect(left, top, swatchWidth, swatchHeight));
    // The fill sits 2 px inside the grey frame, so a 30-px swatch fills 27 × 27 px.
    painter.fillRect(QRect(left + 2, top + 2, swatchWidth - 3, swatchHeight - 3), colorValue);
}

}  // namespace Curvalio
}  // namespace ZEL
