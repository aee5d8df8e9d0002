#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

#include <cmath>

namespace ZEL {
namespace Curvalio {

// The right strophoid, turned upright. Its x divisor is the square of the largest |y|, so it
// fills about 0.6 of the drag box's width.
class Strophoid : public Figure {
public:
    QString name() const override { return QStringLiteral("Strophoid"); }
    int typeId() const override { return 16; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            CurveGenerators::strophoid(o);
            const double c = std::cos(1.5707963), s = std::sin(1.5707963);
            for (CurvePoint& p : o)
                p = CurvePoint(p.x() * c - p.y() * s, p.x() * s + p.y() * c, 0.0);
            return std::make_pair(hw / 2.776666666666667, hh / 1.0);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
