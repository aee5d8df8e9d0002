/*
 * Defines the lettering category, whose debug messages stay off by default.
 */
#include "plugins/lettering/text/LetteringLog.h"

Q_LOGGING_CATEGORY(letteringLog, "tarvo.lettering", QtInfoMsg)
