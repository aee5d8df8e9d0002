/*
 * Recovers the application folder, then clears the update folder's leftovers only if that folder
 * was left whole.
 */
#include "updater/StartupRecovery.h"

#include "updater/InstallRecovery.h"
#include "updater/UpdateFolder.h"

#include <QCoreApplication>

bool StartupRecovery::run(FolderLock::State* lockState)
{
    if (!InstallRecovery::recover(QCoreApplication::applicationDirPath(), lockState))
        return false;
    const QString updates = UpdateFolder::defaultPath();
    const FolderLock lock(updates);
    // Held only when no updater has the folder.
    if (lock.held())
        UpdateFolder::clearLeftovers(updates);
    return true;
}
