#pragma once

#include <QLoggingCategory>

// Debug lines of the model library: group records read, group members let
// go, the booleans' steps ("tarvo.model"); off unless turned on, e.g.
// QT_LOGGING_RULES="tarvo.model.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcModel)
