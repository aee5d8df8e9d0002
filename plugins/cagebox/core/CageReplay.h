#pragma once

#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/CageSplitPoint.h"

#include <QList>

namespace ZEL {

class QMesh;

namespace CageModeling {

// Applies one history record to the cage with the cage algorithm of its
// type and pick type; combinations without an algorithm change nothing.
// The record must fit the cage (recordFitsCage).
void applyRecordToCage(QMesh& cage, const CageOperationRecord& record,
                       const QList<CageSplitPoint>& splitPoints);

}  // namespace CageModeling
}  // namespace ZEL
