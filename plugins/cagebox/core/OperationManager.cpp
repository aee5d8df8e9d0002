/*
 * Keeps one cage design: the operations add records through addRecord; undo and redo move records
 * between history and redoList (an extrusion pair moves as one) and rebuild the cage with
 * rebuildToStep from step 0 upward; readDesignRecords and writeDesignRecords convert the history
 * to and from record lines. Every surface rebuild goes through subdivideSurface, which skips the
 * subdivision while a signature of the cage stays the same. createOperation maps the operation
 * numbers to the interactive classes that setOperation installs on the node. updateRuler turns the
 * ruler picks into centres for the node.
 */
#include "plugins/cagebox/core/OperationManager.h"

#include "plugins/cagebox/core/BoxCageGenerator.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/CageReplay.h"
#include "plugins/cagebox/core/CylinderCageGenerator.h"
#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/cagebox/core/OperationBase.h"
#include "plugins/cagebox/core/OperationDelete.h"
#include "plugins/cagebox/core/OperationExtrude.h"
#include "plugins/cagebox/core/OperationMerge.h"
#include "plugins/cagebox/core/OperationRuler.h"
#include "plugins/cagebox/core/OperationSmooth.h"
#include "plugins/cagebox/core/OperationSplit.h"
#include "plugins/cagebox/core/OperationTranslate.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/core/RecordFit.h"
#include "plugins/cagebox/core/RecordList.h"
#include "plugins/cagebox/core/SphereCageGenerator.h"
#include "plugins/cagebox/core/Subdivision.h"
#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ZEL {
namespace CageModeling {

namespace {

// The type used when a header gives an initType outside 0..2.
constexpr int SphereType = 1;
// The size at which the generated primitive is used unscaled: initCage scales by initialSize /
// DefaultSize, so a size of 40 doubles every coordinate.
constexpr double DefaultSize = 20.0;
// All of the node's handlers with this name are removed before an operation is installed.
const QString OperationHandlerName = QStringLiteral("OperationEventHandler");
// The type name installedOperation looks up among the node's handlers.
const QString OperationTypeName = QStringLiteral("CageModelingOperationBase");

}  // namespace

OperationManager::OperationManager(SceneGraph::CageModelingNode* node, int surfaceLevels)
    : node(node), cage(node->cage.get()), surface(node->surface.get()), levels(surfaceLevels)
{
    // The cage must exist before the first subdivision, because the surface is made from it.
    initCage();
    subdivideSurface();
    repaint();
    emit signalOperation();
}

OperationManager::~OperationManager() = default;

void OperationManager::repaint()
{
    node->update();
}

void OperationManager::hideAxis()
{
    node->axis->setVisible(false);
}

void OperationManager::addRecord(const CageOperationRecord& record)
{
    history.append(record);
    // A new record starts a new branch of the history. Both redo stores are emptied together, so
    // redoSplitPoints stays in step with the free split records in redoList.
    redoList.clear();
    redoSplitPoints.clear();
}

void OperationManager::setSplitPoints(const QList<CageSplitPoint>& points)
{
    // The key is the index of the last record, so this must follow the addRecord of the split
    // record it belongs to.
    splitPoints[history.size() - 1] = points;
}

void OperationManager::markChanged(bool unsaved)
{
    emit signalOperationUnsaved(unsaved);
    emit signalOperation();
}

void OperationManager::refresh()
{
    subdivideSurface();
    repaint();
    emit signalOperation();
}

namespace {

// A fingerprint of everything the subdivision reads: positions,
// connectivity and the vertex and edge flags.
std::uint64_t cageSignature(const QMesh& cage, int levels)
{
    // The seed is the 64-bit FNV offset basis, and each value is folded in with a
    // hash_combine-style step.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::uint64_t>(levels));
    mix(cage.n_vertices());
    mix(cage.n_edges());
    mix(cage.n_faces());
    for (auto v : cage.all_vertices()) {
        const Vec3& p = cage.point(v);
        for (int i = 0; i < 3; ++i) {
            std::uint64_t bits = 0;
            // The bytes of each coordinate are copied into an integer, so that a coordinate
            // differing in any bit changes the signature.
            std::memcpy(&bits, &p.raw(i), sizeof bits);
            mix(bits);
        }
        mix(static_cast<std::uint64_t>(cage.vertexSmooth(v.idx())));
        mix(static_cast<std::uint64_t>(cage.status(v).deleted()));
    }
    // The halfedge links, the faces and the edge flags cover the connectivity. Selection bits are
    // not mixed in, so a hover leaves the signature unchanged.
    for (auto he : cage.all_halfedges()) {
        mix(static_cast<std::uint64_t>(cage.to_vertex_handle(he).idx()));
        mix(static_cast<std::uint64_t>(cage.next_halfedge_handle(he).idx()));
        mix(static_cast<std::uint64_t>(cage.face_handle(he).idx()));
        mix(static_cast<std::uint64_t>(cage.edgeSmooth(he.idx())));
    }
    for (auto f : cage.all_faces())
        mix(static_cast<std::uint64_t>(cage.status(f).deleted()));
    return h;
}

}  // namespace

void OperationManager::subdivideSurface()
{
    if (levels < 0) {
        // No surface wanted: headless replays that only look at the cage.
        if (surface->n_vertices() > 0)
            surface->clear();
        // Cleared so that once levels is 0 or more again, the next call rebuilds the surface.
        surfaceCurrent = false;
        return;
    }
    // A hover or a selection changes no geometry: keep the surface then.
    const std::uint64_t signature = cageSignature(*cage, levels);
    // The check on the vertex count makes an emptied surface get rebuilt even when the signature
    // matches.
    if (surfaceCurrent && signature == surfaceSignature && surface->n_vertices() > 0)
        return;
    // The same as copying the cage into the surface and subdividing the
    // copy, without the copy.
    Subdivision().subdivideInto(*cage, *surface, levels);
    surfaceSignature = signature;
    surfaceCurrent = true;
}

void OperationManager::invalidateSurface()
{
    surfaceCurrent = false;
}

std::shared_ptr<OperationBase> OperationManager::createOperation(int type)
{
    // 0 extrude, 1 translate (which also gets the node's axis), 2 smooth, 3 split, 4 delete, 5
    // merge, 6 ruler. Any other number gives an empty pointer.
    switch (type) {
    case 0:
        return std::make_shared<OperationExtrude>(node, cage, this);
    case 1:
        return std::make_shared<OperationTranslate>(node, cage, node->axis.get(), this);
    case 2:
        return std::make_shared<OperationSmooth>(node, cage, this);
    case 3:
        return std::make_shared<OperationSplit>(node, cage, this);
    case 4:
        return std::make_shared<OperationDelete>(node, cage, this);
    case 5:
        return std::make_shared<OperationMerge>(node, cage, this);
    case 6:
        return std::make_shared<OperationRuler>(node, cage, this);
    default:
        return {};
    }
}

void OperationManager::setOperation(int type)
{
    // The node's meshes are read again here, so a cage or surface the node has replaced is used
    // from now on.
    cage = node->cage.get();
    surface = node->surface.get();
    // Removed before the new one is added, so at most one operation handler is installed.
    node->removeEventHandlers(OperationHandlerName);
    std::shared_ptr<OperationBase> op = createOperation(type);
    if (!op) {
        // No operation handles the mouse: the camera takes it directly.
        node->manipulator->enabled = true;
        repaint();
        return;
    }
    node->addEventHandler(op);
    // currentOperation changes only when an operation was installed. Picks made under the previous
    // operation are dropped.
    currentOperation = type;
    clearRulerPicks();
    repaint();
}

std::shared_ptr<OperationBase> OperationManager::installedOperation() const
{
    // Empty when no handler of that type name is installed or when the handler found is not an
    // OperationBase.
    return std::dynamic_pointer_cast<OperationBase>(node->findEventHandler(OperationTypeName));
}

void OperationManager::initCage()
{
    // 0 box, 2 cylinder, anything else the sphere.
    switch (initType) {
    case 0:
        BoxCageGenerator().generate(cage);
        break;
    case 2:
        CylinderCageGenerator().generate(cage);
        break;
    default:
        SphereCageGenerator().generate(cage);
        break;
    }
    // Scales about the origin. Example: initialSize 10 gives k = 0.5.
    const double k = initialSize / DefaultSize;
    for (auto v : cage->vertices())
        cage->set_point(v, cage->point(v) * k);
}

void OperationManager::clearAll()
{
    history.clear();
    redoList.clear();
    splitPoints.clear();
    redoSplitPoints.clear();
}

void OperationManager::newDesign()
{
    // Nothing of the old design can be redone onto the new primitive.
    clearAll();
    initCage();
    hideAxis();
    subdivideSurface();
    repaint();
    emit signalOperation();
}

bool OperationManager::rebuildToStep(int index, bool rebuild)
{
    // Valid steps run from 0 to history.size(). Step k applies only record k - 1 to the cage as it
    // is, so callers go from step 0 upward.
    if (index > history.size() || index < 0)
        return false;
    hideAxis();
    if (index == 0) {
        initCage();
        // The count starts again with each rebuild from the primitive.
        unfitRecords = 0;
    } else {
        const CageOperationRecord& record = history.at(index - 1);
        // value() gives an empty list for records without split points.
        const QList<CageSplitPoint> points = splitPoints.value(index - 1);
        // A record that does not fit leaves the cage unchanged but stays in the history.
        if (recordFitsCage(*cage, record, points))
            applyRecordToCage(*cage, record, points);
        else
            ++unfitRecords;
    }
    // With rebuild false, replayAll and undo run many steps and rebuild the surface once at the
    // end.
    if (rebuild) {
        subdivideSurface();
        repaint();
    }
    emit signalOperation();
    return true;
}

void OperationManager::replayAll()
{
    // Step 0 makes the primitive, then each record is applied once in order.
    for (int step = 0; step <= history.size(); ++step)
        rebuildToStep(step, false);
    subdivideSurface();
    repaint();
    emit signalOperation();
}

bool OperationManager::isExtrudePair(const QList<CageOperationRecord>& list, int first,
                                     int second) const
{
    // Out-of-range indices give false, so undo with a single record (first = -1) is not a pair.
    if (first < 0 || second < 0 || first >= list.size() || second >= list.size())
        return false;
    const CageOperationRecord& a = list.at(first);
    const CageOperationRecord& b = list.at(second);
    return a.type == CageOperationRecord::Extrude && a.mode == 0
           && b.type == CageOperationRecord::Extrude && b.mode == 1;
}

void OperationManager::undo()
{
    // An edit still in progress is committed first, then undone, whatever
    // the last record: left pending it would be dropped from the rebuilt
    // cage and recorded later all the same.
    const std::shared_ptr<OperationBase> op = installedOperation();
    if (op && op->hasPendingEdit()) {
        op->apply();
        op->reset();
        if (!op->hasPendingEdit()) {
            // The recursion happens only after the pending edit is gone, so it cannot come back
            // here for the same edit.
            undo();
            return;
        }
    }
    if (history.isEmpty()) {
        repaint();
        return;
    }
    const int n = history.size();
    const bool pair = isExtrudePair(history, n - 2, n - 1);
    if (!pair)
        hideAxis();
    // Example: with 5 records ending in a pair, keep = 3, steps 0..3 apply records 0..2, and
    // records 3 and 4 go to the redo list.
    const int keep = pair ? n - 2 : n - 1;
    for (int step = 0; step <= keep; ++step)
        rebuildToStep(step, false);
    // history.last() is still the record being undone. Its split points move to the redo store, so
    // redo can put them back under the same index.
    if (history.last().isFreeSplit()) {
        redoSplitPoints.append(splitPoints.value(n - 1));
        splitPoints.remove(n - 1);
    }
    // The last record goes to the redo list first, so a pair stands there as mode 1 and then mode
    // 0.
    redoList.append(history.takeLast());
    if (pair)
        redoList.append(history.takeLast());
    // The steps above ran without rebuild, so the surface is rebuilt here.
    refresh();
    repaint();
}

void OperationManager::redo()
{
    if (const std::shared_ptr<OperationBase> op = installedOperation())
        op->apply();
    if (redoList.isEmpty())
        return;
    const int n = redoList.size();
    // The pair stands in the redo list as mode 1, then mode 0 (next last).
    const bool pair = isExtrudePair(redoList, n - 1, n - 2);
    // takeLast gives mode 0 first and mode 1 second, so the pair comes back in its original order.
    history.append(redoList.takeLast());
    if (pair) {
        history.append(redoList.takeLast());
        // The mode 0 record is applied to the cage as it stands, and the mode 1 record follows
        // below.
        rebuildToStep(history.size() - 1, false);
    } else if (history.last().isFreeSplit() && !redoSplitPoints.isEmpty()) {
        // The most recently stored points belong to the most recently undone free split.
        splitPoints[history.size() - 1] = redoSplitPoints.takeLast();
    }
    // Applies the last record to the cage as it stands and rebuilds the surface.
    rebuildToStep(history.size(), true);
}

void OperationManager::historyRecords(QList<CageOperationRecord>& out) const
{
    out = history;
}

void OperationManager::writeDesignRecords(QStringList& list) const
{
    list.clear();
    // The header line first, then one line per record with its split points, an empty list for
    // records that have none.
    list << RecordList::headerLine(initType, history.size(), initialSize);
    for (int i = 0; i < history.size(); ++i)
        list << RecordList::recordLine(history.at(i), splitPoints.value(i));
}

bool OperationManager::readDesignRecords(const QStringList& list)
{
    // Refused before anything is cleared, so the design stays as it was. Example: 100001 lines
    // (header plus 100000 records) are still read.
    if (list.size() - 1 > maxRecords)
        return false;
    clearAll();
    skippedLines = 0;
    if (!list.isEmpty()) {
        bool sizeGiven = false;
        double size = initialSize;
        // readHeader fills initType; size is used only when the header gave one.
        RecordList::readHeader(list.first(), initType, size, sizeGiven);
        if (initType < 0 || initType > 2)
            initType = SphereType;
        if (sizeGiven)
            initialSize = std::isfinite(size) && size >= 0.1 ? size : DefaultSize;
    }
    for (int i = 1; i < list.size(); ++i) {
        CageOperationRecord record;
        QList<CageSplitPoint> points;
        if (!RecordList::readRecord(list.at(i), record, points)) {
            // An unreadable line is counted and skipped. The records after it keep their order.
            ++skippedLines;
            continue;
        }
        addRecord(record);
        // This follows addRecord, so the points are keyed to this record's index.
        if (!points.isEmpty())
            setSplitPoints(points);
    }
    // The history is replayed on a fresh primitive, then the camera frames the cage.
    replayAll();
    Dofocus();
    return true;
}

void OperationManager::addRulerPick(int pickType, int index)
{
    // A repeated pick moves to the end: [(1,3), (4,0)] plus (1,3) gives [(4,0), (1,3)].
    rulerPicks.removeAll(qMakePair(pickType, index));
    rulerPicks.append(qMakePair(pickType, index));
    updateRuler();
}

void OperationManager::clearRulerPicks()
{
    rulerPicks.clear();
    updateRuler();
}

void OperationManager::updateRuler()
{
    pickCentres.clear();
    for (const auto& pick : rulerPicks) {
        const int i = pick.second;
        // Negative indices and indices no longer in the cage are skipped, so pickCentres can hold
        // fewer entries than rulerPicks.
        if (i < 0)
            continue;
        // Pick type 1 face, 2 edge, 4 vertex.
        if (pick.first == 1 && i < static_cast<int>(cage->n_faces())) {
            pickCentres << cage->faceCentroid(i);
        } else if (pick.first == 2 && i < static_cast<int>(cage->n_edges())) {
            pickCentres << cage->edgeMidpoint(2 * i);
        } else if (pick.first == 4 && i < static_cast<int>(cage->n_vertices())) {
            pickCentres << cage->point(QMesh::VertexHandle(i));
        }
    }
    node->setPickCentres(pickCentres);
    repaint();
    emit signalUpdaterulerinfo();
}

void OperationManager::Dofocus()
{
    bool first = true;
    Vec3 lower;
    Vec3 upper;
    for (auto v : cage->vertices()) {
        const Vec3& p = cage->point(v);
        if (first) {
            lower = upper = p;
            first = false;
        } else {
            lower.minimize(p);
            upper.maximize(p);
        }
    }
    // For a cube of side s the diagonal is s times the square root of 3, so r = s. Example: a box
    // from (0,0,0) to (2,2,2) gives r = 2.
    const double r = (upper - lower).length() / std::sqrt(3.0);
    // The camera stays as it is when there are no vertices or when r is zero or not a number.
    if (first || !(r > 0.0) || !std::isfinite(r))
        return;
    SceneGraph::Camera& camera = *node->camera;
    // The eye keeps its direction from the centre but is set to a vector of length 3r. Example: r
    // = 2 puts the eye 6 units from the origin along that direction.
    camera.eye = (camera.eye - camera.center).normalized() * (3.0 * r);
    repaint();
}

}  // namespace CageModeling
}  // namespace ZEL
