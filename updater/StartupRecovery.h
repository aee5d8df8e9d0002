#pragma once

// The main program's first step at start: an install cut short in the
// application folder is finished or undone (InstallRecovery), and when no
// updater is running, what a killed one left in the update folder (the
// archive, unpacking folders) is removed (UpdateFolder). Needs the
// application object.
class StartupRecovery {
public:
    static void run();
};
