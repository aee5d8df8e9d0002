/*
 * Nephroid figure, type id 13, made from the CurveGenerators nephroid template placed by
 * fitTemplate.
 */
#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// The two-cusped nephroid.
class Nephroid : public Figure {
public:
    QString name() const override { return QStringLiteral("Nephroid"); }
    int typeId() const override { return 13; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            CurveGenerators::nephroid(o);
            // Control points (0,160) and (240,0) give hw 120 and hh 80, so each template unit
            // becomes 40 px in x and 20 px in y.
            return std::make_pair(hw / 3.0, hh / 4.0);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
