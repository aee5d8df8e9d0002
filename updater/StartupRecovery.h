#pragma once

#include "updater/FolderLock.h"

// The main program's first step at start: an install cut short in the
// application folder is finished or undone (InstallRecovery), and when no
// updater is running, what a killed one left in the update folder (the
// archive, unpacking folders) is removed (UpdateFolder). Needs the
// application object.
class StartupRecovery {
public:
    // Returns whether the application folder holds one version whole
    // (InstallRecovery::recover). When it does not, an install there is
    // unfinished and its lock could not be taken, for the reason in
    // *lockState: the program must not start from that folder.
    static bool run(FolderLock::State* lockState);
};
