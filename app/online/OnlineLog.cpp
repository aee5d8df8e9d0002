/*
 * Defines lcOnline; QtInfoMsg leaves debug lines off unless logging rules enable them.
 */
#include "app/online/OnlineLog.h"

namespace ZEL {

Q_LOGGING_CATEGORY(lcOnline, "tarvo.online", QtInfoMsg)

}  // namespace ZEL
