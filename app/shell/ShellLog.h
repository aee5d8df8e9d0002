#pragma once

#include <QLoggingCategory>

// Logging category "tarvo.shell" of the application shell: main window,
// side bars, plug-in host and start-up.
// Debug lines are off by default and turned on with QT_LOGGING_RULES, for
// example "tarvo.shell.debug=true"; warnings are on.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
