/*
 * Defines the Rhodonea figure kind, type id 15, which fills its drag box through fitTemplate using
 * the points from CurveGenerators::rhodonea.
 */
#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// A five-petal rose.
class Rhodonea : public Figure {
public:
    QString name() const override { return QStringLiteral("Rhodonea"); }
    int typeId() const override { return 15; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            CurveGenerators::rhodonea(o);
            // Both divisors are 1.0, so the pair handed back is the half-width and half-height
            // unchanged.
            return std::make_pair(hw / 1.0, hh / 1.0);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
