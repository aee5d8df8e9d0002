/*
 * Defines the editing log category, with messages below warnings off unless the logging rules
 * enable them.
 */
#include "app/editing/EditingLog.h"

Q_LOGGING_CATEGORY(lcEditing, "tarvo.editing", QtWarningMsg)
