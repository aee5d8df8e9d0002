/*
 * Draws a saturation-value field over the current hue and turns clicks and drags into new
 * saturation and value. Two cached pixmaps stack into the field: hueLayer runs from white on the
 * left to the pure hue on the right, and shadeLayer darkens it from clear at the top to black at
 * the bottom. Neither layer exists until setAreaWidth has run, so hue changes made before it only
 * store the number. Mouse picks and the signalling setters emit svChangedSignal; the plain setters
 * only repaint.
 */
#include "app/shell/SVColorArea.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

SVColorArea::SVColorArea(QWidget* parent)
    : QWidget(parent)
{
}

void SVColorArea::setAreaWidth(int w)
{
    fieldWidth = std::max(w, 0);
    // The width is kept at least 1 so that a field of width 0 still gets a non-null pixmap;
    // paintEvent skips the layers in that case.
    shadeLayer = QPixmap(std::max(fieldWidth, 1), fieldHeight);
    shadeLayer.fill(Qt::transparent);
    {
        QLinearGradient shade(0, 0, 0, fieldHeight);
        shade.setColorAt(0.0, QColor(0, 0, 0, 0));
        shade.setColorAt(1.0, QColor(0, 0, 0, 255));
        QPainter p(&shadeLayer);
        p.setRenderHint(QPainter::Antialiasing);
        // Source mode writes the gradient's alpha straight into the pixmap, so the top rows stay
        // fully transparent over the hue layer.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRect(QRect(0, 0, fieldWidth, fieldHeight));
    }
    // The hue layer is remade at the new width, then painted with the current hue.
    hueLayer = QPixmap(std::max(fieldWidth, 1), fieldHeight);
    hueLayer.fill(Qt::transparent);
    drawHueLayer();
    update();
}

void SVColorArea::drawHueLayer()
{
    // Before the first setAreaWidth the pixmap is null, so there is nothing to paint into yet.
    if (hueLayer.isNull())
        return;
    QLinearGradient gradient(0, 0, fieldWidth, 0);
    gradient.setColorAt(0.0, QColor(QStringLiteral("#ffffff")));
    gradient.setColorAt(1.0, QColor::fromHsv(currentHue, 255, 255));
    QPainter p(&hueLayer);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(QRect(0, 0, fieldWidth, fieldHeight));
}

void SVColorArea::pickAt(const QPoint& pos)
{
    // A field without a width yet has no saturation axis.
    const double x = fieldWidth > 0 ? double(pos.x()) / fieldWidth : 0.0;
    const double y = double(pos.y()) / fieldHeight;
    currentSaturation = int(std::clamp(x, 0.0, 1.0) * 255);
    currentValue = int(255 - std::clamp(y, 0.0, 1.0) * 255);
    emit svChangedSignal(currentHue, currentSaturation, currentValue);
    update();
}

void SVColorArea::mousePressEvent(QMouseEvent* event)
{
    pickAt(event->pos());
}

// With Qt's default tracking off, move events come only while a button is held, so this follows a
// drag.
void SVColorArea::mouseMoveEvent(QMouseEvent* event)
{
    pickAt(event->pos());
}

void SVColorArea::hueChangedSlot(int h)
{
    currentHue = h;
    drawHueLayer();
    emit svChangedSignal(currentHue, currentSaturation, currentValue);
    update();
}

void SVColorArea::setColor(const QColor& color)
{
    // Qt reports a hue of -1 for a grey colour, and that value is stored as it is.
    currentHue = color.hsvHue();
    currentSaturation = color.hsvSaturation();
    currentValue = color.value();
    drawHueLayer();
    emit svChangedSignal(currentHue, currentSaturation, currentValue);
    update();
}

void SVColorArea::setHsv(int h, int s, int v)
{
    currentHue = h;
    currentSaturation = s;
    currentValue = v;
    drawHueLayer();
    update();
}

void SVColorArea::setHue(int h)
{
    currentHue = h;
    drawHueLayer();
    update();
}

void SVColorArea::setSaturation(int s)
{
    currentSaturation = s;
    update();
}

void SVColorArea::setValue(int v)
{
    currentValue = v;
    update();
}

QColor SVColorArea::markerColor() const
{
    // Value 128 and below counts as the darker half. For example, v = 128 gives a white ring and v
    // = 129 gives a black one.
    return currentValue <= 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void SVColorArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (fieldWidth > 0) {
        p.drawPixmap(0, 0, hueLayer);
        p.drawPixmap(0, 0, shadeLayer);
    }
    // This is the inverse of pickAt's mapping: full value puts the ring at the top edge, and zero
    // saturation puts it at the left edge.
    const QPointF centre(currentSaturation / 255.0 * fieldWidth,
                         fieldHeight - currentValue / 255.0 * fieldHeight);
    p.setPen(QPen(markerColor(), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 6, 6);
}
