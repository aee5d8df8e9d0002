#pragma once

#include <QLoggingCategory>

namespace ZEL {

// Messages of the online account and warehouse code ("tarvo.online").
// Debug lines are off by default (QT_LOGGING_RULES="tarvo.online.debug=true"
// turns them on); warnings, which tell of refused or failed operations, stay on.
Q_DECLARE_LOGGING_CATEGORY(lcOnline)

}  // namespace ZEL
