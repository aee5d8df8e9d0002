#include "plugins/cagebox/core/CageReplay.h"

#include "plugins/cagebox/core/ExtrudeCage.h"
#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace CageModeling {

void applyRecordToCage(QMesh& cage, const CageOperationRecord& r,
                       const QList<CageSplitPoint>& splitPoints)
{
    (void)splitPoints;
    const Vec3 v(r.x, r.y, r.z);
    switch (r.type) {
    case CageOperationRecord::Extrude:
        if (r.mode == 0)
            ExtrudeCage().extrude(&cage, r.element);
        else if (r.mode == 1)
            ExtrudeCage().moveFace(&cage, r.element, v);
        break;
    case CageOperationRecord::Translate:
        if (r.pickType == 1)
            translateCageFace(&cage, r.element, v);
        else if (r.pickType == 2)
            translateCageEdge(&cage, r.element, v);
        else if (r.pickType == 4)
            translateCageVertex(&cage, r.element, v);
        break;
    default:
        // Smooth, split, delete and merge join this table as they are
        // built; until then such a record replays as no change.
        break;
    }
}

}  // namespace CageModeling
}  // namespace ZEL
