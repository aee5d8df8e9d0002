#pragma once

#include <QLoggingCategory>
#include <QString>

namespace ZEL {

// Logging category "tarvo.messages": the text of every message box the
// program and its plug-ins show. A message the user has been shown reaches
// the terminal only through here, and only when turned on, for example
// QT_LOGGING_RULES="tarvo.messages.info=true"; by default nothing is
// printed.
Q_DECLARE_LOGGING_CATEGORY(lcMessages)

// Writes title and text as one info line of lcMessages. Every box calls it
// as it is shown, in place of printing the text itself.
void logShownMessage(const QString& title, const QString& text);

}  // namespace ZEL
