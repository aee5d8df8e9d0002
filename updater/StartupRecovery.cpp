#include "updater/StartupRecovery.h"

#include "updater/FolderLock.h"
#include "updater/InstallRecovery.h"
#include "updater/UpdateFolder.h"

#include <QCoreApplication>

void StartupRecovery::run()
{
    InstallRecovery::recover(QCoreApplication::applicationDirPath());
    const QString updates = UpdateFolder::defaultPath();
    const FolderLock lock(updates);
    if (lock.held())
        UpdateFolder::clearLeftovers(updates);
}
