#pragma once

#include <QLoggingCategory>

// Debug lines of the relief dialog ("tarvo.emboss"); off unless turned on,
// e.g. QT_LOGGING_RULES="tarvo.emboss.debug=true".
Q_DECLARE_LOGGING_CATEGORY(embossLog)
