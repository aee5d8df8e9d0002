/*
 * Paints a vertical hue gradient once into a pixmap and draws it with a triangular marker. Presses
 * and drags pick a hue from the y position and emit hueChangedSignal, while setHue only moves the
 * marker and emits nothing.
 */
#include "app/shell/HColorArea.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

HColorArea::HColorArea(QWidget* parent)
    : QWidget(parent)
    , bar(34, 270)
{
    bar.fill(Qt::transparent);
    // Runs from the bottom (hue 0) to the top, with a stop every 1/16 of the circle and red again
    // at 1.0 so both ends match.
    QLinearGradient gradient(0, barHeight, 0, 0);
    for (int i = 0; i < 16; ++i) {
        const double t = i / 16.0;
        gradient.setColorAt(t, QColor::fromHsvF(t, 1.0, 1.0));
    }
    gradient.setColorAt(1.0, QColor::fromHsvF(0.0, 1.0, 1.0));

    QPainter p(&bar);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(QRect(0, barTop, barWidth, barHeight));
}

void HColorArea::setHue(int h)
{
    currentHue = h;
    markerPosition = h / 360.0;
    update();
}

void HColorArea::pickAt(int y)
{
    // The top of the bar maps to 1 and the bottom to 0; e.g. y at barTop + barHeight/2 gives 0.5,
    // which picks hue int(0.5 * 359) = 179.
    const double position = 1.0 - double(y - barTop) / barHeight;
    markerPosition = std::clamp(position, 0.0, 1.0);
    update();
    currentHue = int(markerPosition * 359);
    emit hueChangedSignal(currentHue);
}

void HColorArea::mousePressEvent(QMouseEvent* event)
{
    pickAt(event->pos().y());
}

void HColorArea::mouseMoveEvent(QMouseEvent* event)
{
    pickAt(event->pos().y());
}

void HColorArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, bar);

    const int w = width();
    // The marker's y counts down from 130, so position 0 puts it at 130, where the triangle is
    // drawn with different offsets from the other positions.
    const int y0 = int(130 - markerPosition * 130);
    QPolygonF marker;
    if (y0 == 130)
        marker << QPointF(10, y0 - 2) << QPointF(w, y0 - 4) << QPointF(w, y0 + 2);
    else
        marker << QPointF(10, y0 + 1) << QPointF(w, y0 - 2) << QPointF(w, y0 + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(marker);
}
