/*
 * Keeps the root in a function-local static string. While that string is empty, the Documents
 * location followed by "/TARVO/Warehouse/" is returned.
 */
#include "app/online/WarehouseRoot.h"

#include <QStandardPaths>

namespace ZEL {

namespace {

QString& root()
{
    static QString value;
    return value;
}

}  // namespace

QString warehouseRoot()
{
    if (root().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
               QStringLiteral("/TARVO/Warehouse/");
    return root();
}

void setWarehouseRoot(const QString& folder)
{
    root() = folder;
}

}  // namespace ZEL
