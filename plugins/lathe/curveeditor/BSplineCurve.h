#pragma once

#include "plugins/lathe/curveeditor/CurveGenerators.h"
#include "plugins/lathe/curveeditor/PolyLines.h"

namespace ZEL {
namespace Curvalio {

// A smooth curve through every clicked point (an interpolating cubic
// B-spline sampled at 101 points); created like PolyLines.
class BSplineCurve : public PolyLines {
public:
    QString name() const override { return QStringLiteral("BSpline"); }
    int typeId() const override { return 3; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return CurveGenerators::interpolatingSpline(controlPointList, out);
    }
};

}  // namespace Curvalio
}  // namespace ZEL
