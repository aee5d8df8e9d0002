#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// A Lissajous figure filling its drag box, built in pixels. The frequencies and the phase are
// fixed.
class Lissajous : public Figure {
public:
    QString name() const override { return QStringLiteral("Lissajous"); }
    int typeId() const override { return 12; }
    double halfWidth = 0.0;
    double halfHeight = 0.0;
    const double xFrequency = 2.0;
    const double yFrequency = 5.0;
    const double phase = 0.0;

    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            halfWidth = hw;
            halfHeight = hh;
            CurveGenerators::lissajous(o, halfWidth, halfHeight, xFrequency, yFrequency, phase);
            return std::make_pair(1.0, 1.0);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
