#include "app/shell/ShellResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void registerShellResources()
{
    Q_INIT_RESOURCE(shell);
}

namespace ZEL {

void initShellResources()
{
    static const bool once = (registerShellResources(), true);
    Q_UNUSED(once);
}

}  // namespace ZEL
