#include "common/widgets3d/Widgets3dResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initWidgets3dResources()
{
    Q_INIT_RESOURCE(widgets3d);
}

namespace ZEL {

void ensureWidgets3dResources()
{
    static const bool done = (initWidgets3dResources(), true);
    (void)done;
}

}  // namespace ZEL
