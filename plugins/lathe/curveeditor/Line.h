#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

namespace ZEL {
namespace Curvalio {

// A straight segment between its two control points; any length draws.
class Line : public Figure {
public:
    QString name() const override { return QStringLiteral("Line"); }
    int typeId() const override { return 0; }
    bool fitToBox(CurvePoints& out, int) override
    {
        if (controlPointList.size() < 2)
            return false;
        out = {controlPointList[0], controlPointList[1]};
        return true;
    }
};

}  // namespace Curvalio
}  // namespace ZEL
