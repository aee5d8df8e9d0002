#include "plugins/lathe/curveeditor/CurveEditorResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initCurveEditorResources()
{
    Q_INIT_RESOURCE(curveeditor);
}

namespace ZEL {
namespace Curvalio {

void ensureCurveEditorResources()
{
    static const bool done = (initCurveEditorResources(), true);
    (void)done;
}

}  // namespace Curvalio
}  // namespace ZEL
