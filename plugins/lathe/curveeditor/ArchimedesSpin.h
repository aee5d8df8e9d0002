/*
 * A figure that draws Archimedes' spiral, type id 5, scaled to its drag box by the extent its
 * generator reports.
 */
#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// Archimedes' spiral of four turns.
class ArchimedesSpin : public Figure {
public:
    QString name() const override { return QStringLiteral("ArchimedesSpin"); }
    int typeId() const override { return 5; }
    double startRadius = 0.1;
    double radiusPerDegree = 1.0 / 1800.0;

    bool fitToBox(CurvePoints& out, int) override
    {
        // The generator returns the spiral's extent. The pair handed back is hw and hh each
        // divided by it, so extent 0.9 with hw 100 gives about 111.1.
        return fitTemplate(out, [&](CurvePoints& o, double hw, double hh) {
            const double extent = CurveGenerators::archimedesSpin(o, startRadius, radiusPerDegree);
            return std::make_pair(hw / extent, hh / extent);
        });
    }
};

}  // namespace Curvalio
}  // namespace ZEL
