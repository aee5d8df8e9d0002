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
    m_width = std::max(w, 0);
    m_shadeLayer = QPixmap(std::max(m_width, 1), m_height);
    m_shadeLayer.fill(Qt::transparent);
    {
        QLinearGradient shade(0, 0, 0, m_height);
        shade.setColorAt(0.0, QColor(0, 0, 0, 0));
        shade.setColorAt(1.0, QColor(0, 0, 0, 255));
        QPainter p(&m_shadeLayer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRect(QRect(0, 0, m_width, m_height));
    }
    m_hueLayer = QPixmap(std::max(m_width, 1), m_height);
    m_hueLayer.fill(Qt::transparent);
    drawHueLayer();
    update();
}

void SVColorArea::drawHueLayer()
{
    if (m_hueLayer.isNull())
        return;
    QLinearGradient gradient(0, 0, m_width, 0);
    gradient.setColorAt(0.0, QColor(QStringLiteral("#ffffff")));
    gradient.setColorAt(1.0, QColor::fromHsv(m_hue, 255, 255));
    QPainter p(&m_hueLayer);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(QRect(0, 0, m_width, m_height));
}

void SVColorArea::pickAt(const QPoint& pos)
{
    // A field without a width yet has no saturation axis.
    const double x = m_width > 0 ? double(pos.x()) / m_width : 0.0;
    const double y = double(pos.y()) / m_height;
    m_saturation = int(std::clamp(x, 0.0, 1.0) * 255);
    m_value = int(255 - std::clamp(y, 0.0, 1.0) * 255);
    emit svChangedSignal(m_hue, m_saturation, m_value);
    update();
}

void SVColorArea::mousePressEvent(QMouseEvent* event)
{
    pickAt(event->pos());
}

void SVColorArea::mouseMoveEvent(QMouseEvent* event)
{
    pickAt(event->pos());
}

void SVColorArea::hueChangedSlot(int h)
{
    m_hue = h;
    drawHueLayer();
    emit svChangedSignal(m_hue, m_saturation, m_value);
    update();
}

void SVColorArea::setColor(const QColor& color)
{
    m_hue = color.hsvHue();
    m_saturation = color.hsvSaturation();
    m_value = color.value();
    drawHueLayer();
    emit svChangedSignal(m_hue, m_saturation, m_value);
    update();
}

void SVColorArea::setHsv(int h, int s, int v)
{
    m_hue = h;
    m_saturation = s;
    m_value = v;
    drawHueLayer();
    update();
}

void SVColorArea::setHue(int h)
{
    m_hue = h;
    drawHueLayer();
    update();
}

void SVColorArea::setSaturation(int s)
{
    m_saturation = s;
    update();
}

void SVColorArea::setValue(int v)
{
    m_value = v;
    update();
}

QColor SVColorArea::markerColor() const
{
    return m_value <= 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void SVColorArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_width > 0) {
        p.drawPixmap(0, 0, m_hueLayer);
        p.drawPixmap(0, 0, m_shadeLayer);
    }
    const QPointF centre(m_saturation / 255.0 * m_width,
                         m_height - m_value / 255.0 * m_height);
    p.setPen(QPen(markerColor(), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 6, 6);
}
