/*
 * Rectangle figure, type id 1, drawn from two opposite corners given by its control points.
 */
#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include <algorithm>

namespace ZEL {
namespace Curvalio {

// An axis-aligned rectangle on its two control points (five points, closed).
class Rectangle : public Figure {
public:
    QString name() const override { return QStringLiteral("Rectangle"); }
    int typeId() const override { return 1; }
    bool fitToBox(CurvePoints& out, int) override
    {
        if (controlPointList.size() < 2)
            return false;
        const CurvePoint& a = controlPointList[0];
        const CurvePoint& b = controlPointList[1];
        // The min/max order makes the result the same for a drag in any direction.
        const double x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
        const double y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
        // The first corner is repeated to close the outline; for example, a (50,80) and b (10,20)
        // give (10,20), (10,80), (50,80), (50,20), (10,20). Coincident points still return true.
        out = {CurvePoint(x0, y0, 0.0), CurvePoint(x0, y1, 0.0), CurvePoint(x1, y1, 0.0),
               CurvePoint(x1, y0, 0.0), CurvePoint(x0, y0, 0.0)};
        return true;
    }
};

}  // namespace Curvalio
}  // namespace ZEL
