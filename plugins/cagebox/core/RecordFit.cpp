#include "plugins/cagebox/core/RecordFit.h"

#include "plugins/cagebox/core/QMesh.h"

#include <cmath>
#include <limits>

namespace ZEL {
namespace CageModeling {

namespace {

int elementCount(const QMesh& cage, int pickType)
{
    switch (pickType) {
    case 1:
        return static_cast<int>(cage.n_faces());
    case 2:
        return static_cast<int>(cage.n_edges());
    case 4:
        return static_cast<int>(cage.n_vertices());
    default:
        return 0;
    }
}

// The half-edge at position k of face f's loop, counted from the face's
// own half-edge; -1 outside the loop.
int halfedgeAt(const QMesh& cage, int f, int k)
{
    int i = 0;
    for (auto h : cage.fh_range(QMesh::FaceHandle(f))) {
        if (i == k)
            return h.idx();
        ++i;
    }
    return -1;
}

bool pointFits(const QMesh& cage, int face, int valence, const CageSplitPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.facePosition >= 0
           && p.facePosition < valence && p.halfedge >= 0
           && p.halfedge == halfedgeAt(cage, face, p.facePosition);
}

}  // namespace

bool recordFitsCage(const QMesh& cage, const CageOperationRecord& r,
                    const QList<CageSplitPoint>& splitPoints)
{
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)
        || !std::isfinite(r.value))
        return false;
    // A smooth state is an int and a split ratio a float: values beyond
    // their range have no meaning (and no conversion).
    if (r.type == CageOperationRecord::Smooth && std::fabs(r.value) >= 2147483647.0)
        return false;
    if (r.type == CageOperationRecord::Split
        && std::fabs(r.value) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    // An extrusion always names a face, whatever its pick type says.
    const int kind = r.type == CageOperationRecord::Extrude ? 1 : r.pickType;
    if (r.element < 0 || r.element >= elementCount(cage, kind))
        return false;
    if (r.type == CageOperationRecord::Split && r.pickType == 1 && r.mode < 0) {
        if (splitPoints.size() != 2)
            return false;
        const int valence = static_cast<int>(cage.valence(QMesh::FaceHandle(r.element)));
        return pointFits(cage, r.element, valence, splitPoints[0])
               && pointFits(cage, r.element, valence, splitPoints[1])
               && splitPoints[0].facePosition <= splitPoints[1].facePosition;
    }
    return true;
}

}  // namespace CageModeling
}  // namespace ZEL
