#include "app/shell/ShellLog.h"

// Defines the shell's category with warnings and above enabled by default.
Q_LOGGING_CATEGORY(lcShell, "tarvo.shell", QtWarningMsg)
