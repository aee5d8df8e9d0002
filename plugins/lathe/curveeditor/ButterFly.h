#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// The butterfly curve, sitting off-centre in its drag box as its samples do.
class ButterFly : public Figure {
public:
    QString name() const override { return QStringLiteral("ButterFly"); }
    int typeId() const override { return 6; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            double ex = 1.0, ey = 1.0;
            CurveGenerators::butterfly(o, ex, ey);
            return std::make_pair(hw / ex, hh / ey);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
