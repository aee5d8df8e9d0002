/*
 * Defines the emboss logging category, with messages below info level filtered out by default.
 */
#include "plugins/emboss/dialog/EmbossLog.h"

Q_LOGGING_CATEGORY(embossLog, "tarvo.emboss", QtInfoMsg)
