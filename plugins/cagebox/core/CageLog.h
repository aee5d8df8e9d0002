#pragma once

#include <QLoggingCategory>

// Debug lines of the cage-box plug-in ("tarvo.cagebox"): merges tried and
// done, and the sizes of the dialog's panels. Off by default; on with
// QT_LOGGING_RULES="tarvo.cagebox.debug=true".
Q_DECLARE_LOGGING_CATEGORY(cageLog)
