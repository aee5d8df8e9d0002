/*
 * Defines the cage-box category with info messages and above on by default, so its debug lines
 * stay off.
 */
#include "plugins/cagebox/core/CageLog.h"

Q_LOGGING_CATEGORY(cageLog, "tarvo.cagebox", QtInfoMsg)
