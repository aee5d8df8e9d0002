#pragma once

// The icon outlines of the curve editor's shape buttons: each figure kind's
// own polyline, drawn from a sample gesture and scaled into [-1, 1] with y
// upwards. tarvo-shapegen writes them as the shape files 0.txt to 17.txt
// (resources/lathe/Vase/curvalio_res/); the curve editor tests check that
// the shipped files match.

#include "plugins/lathe/curveeditor/FigureFactory.h"

#include <QString>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace ZEL {
namespace ShapeOutlines {

// The control points of the sample gesture of a figure kind, in pixels.
inline Curvalio::CurvePoints sampleGesture(int typeId)
{
    using P = Curvalio::CurvePoint;
    switch (typeId) {
    case 0: return {P(0, 100, 0), P(100, 0, 0)};
    case 1: return {P(0, 25, 0), P(100, 75, 0)};
    case 2: return {P(0, 80, 0), P(30, 20, 0), P(60, 70, 0), P(100, 10, 0)};
    case 3: return {P(0, 70, 0), P(30, 20, 0), P(65, 80, 0), P(100, 30, 0)};
    default: return {P(0, 0, 0), P(200, 200, 0)};
    }
}

// The outline of a figure kind in unit coordinates, y upwards; empty for an
// unknown kind.
inline Curvalio::CurvePoints unitOutline(int typeId)
{
    Curvalio::CurvePoints points;
    auto figure = Curvalio::makeFigure(typeId);
    if (!figure)
        return points;
    figure->setControlPoints(sampleGesture(typeId));
    if (!figure->fitToBox(points, -1) || points.isEmpty())
        return {};
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const double half = std::max({(maxX - minX) / 2.0, (maxY - minY) / 2.0, 1e-9});
    const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
    for (auto& p : points)
        p = Curvalio::CurvePoint((p.x() - cx) / half, -(p.y() - cy) / half, 0.0);
    return points;
}

// The text of a shape file: the count, then one "x y" pair a line.
inline QString shapeFileText(int typeId)
{
    const Curvalio::CurvePoints points = unitOutline(typeId);
    QString text;
    QTextStream out(&text);
    out << points.size() << '\n';
    for (const auto& p : points)
        out << QString::asprintf("%.4f %.4f\n", p.x() + 0.0, p.y() + 0.0);
    return text;
}

}  // namespace ShapeOutlines
}  // namespace ZEL
