#pragma once

#include <QLoggingCategory>

// Debug lines of the lettering dialog and its font box ("tarvo.lettering");
// off unless turned on, e.g. QT_LOGGING_RULES="tarvo.lettering.debug=true".
Q_DECLARE_LOGGING_CATEGORY(letteringLog)
