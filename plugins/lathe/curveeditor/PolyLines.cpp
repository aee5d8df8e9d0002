#include "plugins/lathe/curveeditor/PolyLines.h"

namespace ZEL {
namespace Curvalio {

int PolyLines::createMove(int x, int y)
{
    Figure::createMove(x, y);
    // While the button is held the moving point is left behind once it is
    // trailSpacing away from the point before it, and a new one follows on.
    const int n = controlPointList.size();
    if (tracing && n >= 2
        && (controlPointList[n - 1] - controlPointList[n - 2]).length() >= trailSpacing)
        controlPointList.append(controlPointList.last());
    return 0;
}

int PolyLines::createPress(int x, int y, int button, int modifiers)
{
    Figure::createPress(x, y, button, modifiers);
    tracing = button == Qt::LeftButton && modifiers == 0;
    return 0;
}

int PolyLines::createRelease(int, int, int button, int)
{
    tracing = false;
    // Only the right button ends the gesture; after a left click the last
    // point keeps following the mouse.
    if (button != Qt::RightButton)
        return 0;
    if (controlPointList.isEmpty())
        return 0;
    if (closed)
        controlPointList.append(controlPointList.first());
    finished = true;
    return 1;
}

int PolyLines::finishCreating()
{
    pressedButton = 0;
    pressedModifiers = 0;
    return createRelease(0, 0, Qt::RightButton, 0);
}

}  // namespace Curvalio
}  // namespace ZEL
