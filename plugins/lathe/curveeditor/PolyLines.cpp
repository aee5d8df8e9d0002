#include "plugins/lathe/curveeditor/PolyLines.h"

namespace ZEL {
namespace Curvalio {

int PolyLines::createRelease(int, int, int button, int)
{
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
