#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

namespace ZEL {
namespace Curvalio {

// A polyline through every clicked point. Left clicks add points (the last
// one follows the mouse until the next click); the right button ends the
// gesture, adding the first point again when the figure is closed. Dragging
// with the left button held draws freehand: the line follows the pointer,
// leaving a point behind every trailSpacing pixels.
class PolyLines : public Figure {
public:
    static constexpr double trailSpacing = 10.0;

    QString name() const override { return QStringLiteral("PolyLines"); }
    int typeId() const override { return 2; }
    bool fitToBox(CurvePoints& out, int) override
    {
        out = controlPointList;
        return true;
    }
    int createMove(int x, int y) override;
    int createPress(int x, int y, int button, int modifiers) override;
    int createRelease(int x, int y, int button, int modifiers) override;
    int finishCreating() override;

private:
    // The left button is down: moves leave a trail.
    bool tracing = false;
};

}  // namespace Curvalio
}  // namespace ZEL
