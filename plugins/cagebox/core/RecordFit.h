#pragma once

#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/CageSplitPoint.h"

#include <QList>

namespace ZEL {

class QMesh;

namespace CageModeling {

// Whether a record can be applied to the cage as it stands: its element
// lies inside the count of its kind (face, edge or vertex by pickType), its
// numbers are finite (a smooth state within int, a split ratio within
// float range), and a free split has two points on its face, in
// order (the same position is a cut of nothing, recorded all the same),
// each with 0 <= facePosition < valence and the face's half-edge at that
// position. Records come from stored designs, so every raw index is
// checked before a cage algorithm sees it.
bool recordFitsCage(const QMesh& cage, const CageOperationRecord& record,
                    const QList<CageSplitPoint>& splitPoints);

}  // namespace CageModeling
}  // namespace ZEL
