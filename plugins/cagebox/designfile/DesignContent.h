#pragma once

#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/CageSplitPoint.h"

#include <QList>
#include <QMap>

namespace ZEL {
namespace CageModeling {

// A cage design as a design file holds it: the primitive (0 box, 1 sphere,
// 2 cylinder) at its initial size, the history records and the two points
// of each free split under its record's history index.
struct DesignContent {
    int initType = 1;
    double initSize = 20.0;
    // The file had a history section: its records replace the history.
    // Without one, only the primitive, the size and the point blocks are
    // taken and the history in place is replayed on them.
    bool hasHistory = false;
    QList<CageOperationRecord> records;
    QMap<int, QList<CageSplitPoint>> splitPoints;
};

}  // namespace CageModeling
}  // namespace ZEL
