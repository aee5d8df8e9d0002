#pragma once

#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QRegion>

// The region of rect with its corners rounded by radius (pixels), as a
// window mask: the rounded outline filled and snapped to whole pixels.
inline QRegion roundedRegion(const QRect& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}
