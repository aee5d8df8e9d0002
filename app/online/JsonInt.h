#pragma once

#include <QJsonValue>

namespace ZEL::Warehouse {

// An integer of a service reply, which may come as a decimal string or as a
// JSON number: the string read in base 10 first, else an integral number,
// else -1.
int jsonInt(const QJsonValue& value);

}  // namespace ZEL::Warehouse
