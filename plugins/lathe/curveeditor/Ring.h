#pragma once

#include "plugins/lathe/curveeditor/Figure.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"

namespace ZEL {
namespace Curvalio {

// An ellipse inscribed in the box of its two control points; any size draws.
class Ring : public Figure {
public:
    QString name() const override { return QStringLiteral("Ring"); }
    int typeId() const override { return 17; }
    bool fitToBox(CurvePoints& out, int) override
    {
        if (controlPointList.size() < 2)
            return false;
        CurveGenerators::ring(out, controlPointList[0], controlPointList[1]);
        return true;
    }
};

}  // namespace Curvalio
}  // namespace ZEL
