#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

namespace ZEL {
namespace Curvalio {

// A polyline through every clicked point. Left clicks add points (the last
// one follows the mouse until the next click); the right button ends the
// gesture, adding the first point again when the figure is closed.
class PolyLines : public Figure {
public:
    QString name() const override { return QStringLiteral("PolyLines"); }
    int typeId() const override { return 2; }
    bool fitToBox(CurvePoints& out, int) override
    {
        out = controlPointList;
        return true;
    }
    int createRelease(int x, int y, int button, int modifiers) override;
    int finishCreating() override;
};

}  // namespace Curvalio
}  // namespace ZEL
