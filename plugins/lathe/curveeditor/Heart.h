/*
 * Heart figure, type id 10, made from the CurveGenerators heart template placed by fitTemplate.
 */
#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// A heart spanning the drag box's width.
class Heart : public Figure {
public:
    QString name() const override { return QStringLiteral("Heart"); }
    int typeId() const override { return 10; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            CurveGenerators::heart(o);
            // The half width and half height are used unchanged as scales; q0 (100,200) and q1
            // (300,100) give scales 100 and 50 about the centre (200,150).
            return std::make_pair(hw / 1.0, hh / 1.0);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
