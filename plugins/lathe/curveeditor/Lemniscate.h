#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

#include <cmath>

namespace ZEL {
namespace Curvalio {

// Bernoulli's lemniscate r^2 = 2 a^2 cos 2t, spanning the drag box's height.
class Lemniscate : public Figure {
public:
    QString name() const override { return QStringLiteral("Lemniscate"); }
    int typeId() const override { return 11; }
    double a = 1.0;

    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            CurveGenerators::lemniscate(o, a);
            return std::make_pair(hw / (2.0 * std::sqrt(a)), hh / (a / 2.0));
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
