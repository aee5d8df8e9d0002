/*
 * Defines the view logging category; messages below warning level stay off unless logging rules
 * enable them.
 */
#include "common/view/ViewLog.h"

Q_LOGGING_CATEGORY(lcView, "tarvo.view", QtWarningMsg)
