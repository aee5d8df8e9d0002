/*
 * Declares the figure kind with type id 9, whose fitted shape comes from the fermatSpin template
 * scaled inside the figure's box.
 */
#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

#include <cmath>

namespace ZEL {
namespace Curvalio {

// Fermat's spiral, two arms through the centre.
class FermatSpin : public Figure {
public:
    QString name() const override { return QStringLiteral("FermatSpin"); }
    int typeId() const override { return 9; }
    bool fitToBox(CurvePoints& out, int) override
    {
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            CurveGenerators::fermatSpin(o);
            // The arms end at 720 degrees, an angle of 4 x kPi7 = 12.5663704, so this is their
            // outer radius. The box half extents are divided by it.
            const double extent = std::sqrt(12.5663704);
            return std::make_pair(hw / extent, hh / extent);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
