#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// An eight-cusped hypocycloid reaching 0.8 of the half drag width. Built in pixels from the drag
// width; y follows the drag height.
class Hypocycloid : public Figure {
public:
    QString name() const override { return QStringLiteral("Hypocycloid"); }
    int typeId() const override { return 8; }
    double rollingRadius = 0.0;
    double fixedRadius = 0.0;
    double ratio = 8.0;

    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            rollingRadius = hw / (ratio + 2.0);
            fixedRadius = rollingRadius * ratio;
            CurveGenerators::hypocycloid(o, rollingRadius, fixedRadius);
            return std::make_pair(1.0, hw != 0.0 ? hh / hw : 0.0);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
