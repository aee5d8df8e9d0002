/*
 * A four-cusped figure, type id 4, whose generated samples take hw and hh unchanged as their
 * factors.
 */
#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// Four-cusped star filling its drag box.
class Astroid : public Figure {
public:
    QString name() const override { return QStringLiteral("Astroid"); }
    int typeId() const override { return 4; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            CurveGenerators::astroid(o);
            return std::make_pair(hw / 1.0, hh / 1.0);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
