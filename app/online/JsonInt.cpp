/*
 * Reads a reply integer as int: decimal text first, then a whole JSON number within int range,
 * else -1.
 */
#include "app/online/JsonInt.h"

#include <QString>

#include <cmath>
#include <limits>

namespace ZEL::Warehouse {

int jsonInt(const QJsonValue& value)
{
    bool ok = false;
    const int fromText = value.toString().toInt(&ok, 10);
    if (ok)
        return fromText;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // So 3.5 or 3e10 give -1.
        if (std::floor(d) == d && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    return -1;
}

}  // namespace ZEL::Warehouse
