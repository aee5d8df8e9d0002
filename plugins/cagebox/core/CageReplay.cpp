#include "plugins/cagebox/core/CageReplay.h"

#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace CageModeling {

void applyRecordToCage(QMesh& cage, const CageOperationRecord& record,
                       const QList<CageSplitPoint>& splitPoints)
{
    // The cage algorithms (extrude, move, smooth, split, delete, merge)
    // join this table as they are built; until then a record is kept in
    // the history and replays as no change.
    (void)cage;
    (void)record;
    (void)splitPoints;
}

}  // namespace CageModeling
}  // namespace ZEL
