/*
 * Defines the model library's logging category; its debug and info lines start disabled.
 */
#include "app/model/ModelLog.h"

Q_LOGGING_CATEGORY(lcModel, "tarvo.model", QtWarningMsg)
