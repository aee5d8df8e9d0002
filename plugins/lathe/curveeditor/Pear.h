/*
 * Pear figure, type id 14. The CurveGenerators pear template is shifted one unit left, then scaled
 * and centred by fitTemplate.
 */
#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

#include <cmath>

namespace ZEL {
namespace Curvalio {

// The pear-shaped quartic, filling its drag box.
class Pear : public Figure {
public:
    QString name() const override { return QStringLiteral("Pear"); }
    int typeId() const override { return 14; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            CurveGenerators::pear(o);
            // After this shift, template x = 1 lands exactly on the centre of the two control
            // points.
            for (CurvePoint& p : o)
                p.raw(0) -= 1.0;
            // The y divisor 3·sqrt(3)/4 is about 1.299, so hh 65 gives a y scale of about 50.04 px
            // per unit.
            return std::make_pair(hw / 1.0, hh / (3.0 * std::sqrt(3.0) / 4.0));
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
