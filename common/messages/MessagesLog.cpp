/*
 * Defines tarvo.messages with warnings as its lowest enabled level, so its info lines stay hidden
 * by default.
 */
#include "common/messages/MessagesLog.h"

namespace ZEL {

Q_LOGGING_CATEGORY(lcMessages, "tarvo.messages", QtWarningMsg)

void logShownMessage(const QString& title, const QString& text)
{
    qCInfo(lcMessages).noquote() << title << ':' << text;
}

}  // namespace ZEL
