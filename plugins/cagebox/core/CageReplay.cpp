/*
 * Replays one stored cage operation record on a cage by choosing the extrude, translate, smooth,
 * split, delete or merge algorithm from its type and pick type. The record's x, y, z form the move
 * vector, value carries the smooth state or split ratio, and mode selects the variant or flag each
 * algorithm takes.
 */
#include "plugins/cagebox/core/CageReplay.h"

#include "plugins/cagebox/core/DeleteCage.h"
#include "plugins/cagebox/core/ExtrudeCage.h"
#include "plugins/cagebox/core/MergeCage.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/core/SmoothCage.h"
#include "plugins/cagebox/core/SplitCage.h"

namespace ZEL {
namespace CageModeling {

void applyRecordToCage(QMesh& cage, const CageOperationRecord& r,
                       const QList<CageSplitPoint>& splitPoints)
{
    const Vec3 v(r.x, r.y, r.z);
    switch (r.type) {
    case CageOperationRecord::Extrude:
        // Mode 0 adds the extruded faces in place; mode 1 only shifts the face's vertices by v and
        // leaves its normals as they were.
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
    case CageOperationRecord::Smooth: {
        // The stored double is truncated to the int state, e.g. 1.0 becomes 1.
        const int state = static_cast<int>(r.value);
        if (r.pickType == 1)
            SmoothCage().smoothFace(&cage, r.element, state);
        else if (r.pickType == 2)
            SmoothCage().smoothEdge(&cage, r.element, state, r.mode != 0);
        else if (r.pickType == 4)
            SmoothCage().smoothVertex(&cage, r.element, state, r.mode != 0);
        break;
    }
    case CageOperationRecord::Split: {
        const float ratio = static_cast<float>(r.value);
        // Only face splits have a free form; an edge or vertex record with a negative mode still
        // goes to the ordinary split below.
        if (r.pickType == 1 && r.mode < 0) {
            // The points belong to the record's face.
            QList<CageSplitPoint> points = splitPoints;
            // The list is const, so a copy is made and each of its points is given the record's
            // face index before the split.
            for (CageSplitPoint& p : points)
                p.element = r.element;
            SplitCage().freeSplit(&cage, points);
        } else if (r.pickType == 1) {
            SplitCage().splitFace(&cage, r.element, ratio);
        } else if (r.pickType == 2) {
            SplitCage().splitEdge(&cage, r.element, ratio);
        } else if (r.pickType == 4) {
            SplitCage().splitVertex(&cage, r.element, ratio);
        }
        break;
    }
    case CageOperationRecord::Delete:
        // Delete only has a face form; edge and vertex delete records fall through without a
        // change.
        if (r.pickType == 1)
            DeleteCage().deleteFace(&cage, r.element);
        break;
    case CageOperationRecord::Merge:
        if (r.pickType == 2)
            MergeCage().mergeEdge(&cage, r.element, r.mode != 0);
        else if (r.pickType == 4)
            MergeCage().mergeVertex(&cage, r.element, r.mode != 0);
        break;
    default:
        break;
    }
}

}  // namespace CageModeling
}  // namespace ZEL
