/*
 * Defines the unfold logging category; info and higher show by default.
 */
#include "plugins/unfold/unfolder/UnfoldLog.h"

Q_LOGGING_CATEGORY(unfoldLog, "tarvo.unfold", QtInfoMsg)
