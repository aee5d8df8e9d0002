#pragma once

#include <QString>

namespace ZEL {

// The warehouse root folder, the user's Documents folder followed by
// "/TARVO/Warehouse/": the warehouse and the local designs build their
// per-user folders under it. Set once at start-up (the default is taken
// from Qt's documents location when nothing was set).
QString warehouseRoot();
void setWarehouseRoot(const QString& folder);

}  // namespace ZEL
