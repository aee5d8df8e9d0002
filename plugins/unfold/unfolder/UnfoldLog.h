#pragma once

#include <QLoggingCategory>

// Debug lines of the unfold plug-in ("tarvo.unfold"): the steps of an
// unfolding and of laying the nets out on the sheet. Off by default; on
// with QT_LOGGING_RULES="tarvo.unfold.debug=true".
Q_DECLARE_LOGGING_CATEGORY(unfoldLog)
