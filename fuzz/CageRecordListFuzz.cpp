// Fuzz target: cage designs from outside, both as record lists as models
// carry them and as design files: read, replayed, undone and redone. Every
// stored index is outside input: a replay must neither fault nor leave the
// cage unsound, a record list must write back with one line per record,
// and a design file that was read must write back to a file that reads
// to the same history. Bytes that are not text drive a design built
// record by record on the live cage (every kind of record, on elements
// that exist): it must replay from its record list to the same cage.
//
// Kept fast so a run covers much: each input takes one of the three
// readings, every cage is small (a dozen records at most), no surface is
// made from it and nothing is drawn. The scene nodes live for the whole
// run: each input's manager rebuilds its cage from the primitive, in the
// memory the inputs before left.

#include "FuzzQuiet.h"

#include "plugins/cagebox/core/CageLoop.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/CageSplitPoint.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/designfile/DesignFile.h"
#include "plugins/cagebox/designfile/DesignText.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

using namespace ZEL;

namespace {

// Records one input may make or replay; more only repeat what a few do, at
// a cost that grows with the cage.
constexpr int kMaxRecords = 12;
constexpr int kMaxFaces = 200;
// Undo steps per design: each is a rebuild from the primitive.
constexpr int kMaxUndo = 3;

// The node of the design (0) and of its replay (1).
SceneGraph::CageModelingNode& sharedNode(int i)
{
    static SceneGraph::CageModelingNode* const nodes = new SceneGraph::CageModelingNode[2];
    return nodes[i];
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkCage(const QMesh& cage)
{
    for (auto v : cage.all_vertices()) {
        check(!cage.status(v).deleted());
        const Vec3& p = cage.point(v);
        check(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    }
    for (auto f : cage.all_faces())
        check(!cage.status(f).deleted() && cage.valence(f) >= 3);
}

// Undo the last steps, redo everything: each undo a rebuild from the
// primitive with the records that remain.
void undoAndRedo(CageModeling::OperationManager& manager, const QMesh& cage)
{
    const int records = manager.historySize();
    for (int i = 0; i < records && i < kMaxUndo; ++i)
        manager.undo();
    checkCage(cage);
    while (!manager.isRedoEmpty())
        manager.redo();
    checkCage(cage);
    check(manager.historySize() == records);
}

void recordList(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split('\n').mid(0, kMaxRecords + 1);
    SceneGraph::CageModelingNode& node = sharedNode(0);
    CageModeling::OperationManager manager(&node, -1);
    manager.readDesignRecords(lines);
    checkCage(*node.cage);

    QStringList written;
    manager.writeDesignRecords(written);
    check(written.size() == manager.historySize() + 1);
    undoAndRedo(manager, *node.cage);
}

void designFile(const QByteArray& bytes)
{
    CageModeling::DesignContent design;
    if (!CageModeling::DesignText::read(bytes, design))
        return;
    check(design.initType >= 0 && design.initType <= 2);
    check(std::isfinite(design.initSize) && design.initSize >= 0.1);
    if (design.records.size() > kMaxRecords)
        return;
    SceneGraph::CageModelingNode& node = sharedNode(0);
    CageModeling::OperationManager manager(&node, -1);
    CageModeling::DesignFile::applyDesign(design, manager);
    checkCage(*node.cage);

    CageModeling::DesignContent again;
    check(CageModeling::DesignText::read(
        CageModeling::DesignText::write(CageModeling::DesignFile::designOf(manager)), again));
    check(again.records.size() == manager.historySize());
    check(again.splitPoints.size() == manager.splitPoints.size());
    undoAndRedo(manager, *node.cage);
}

// Reads the bytes one at a time; zero once they are used up.
struct ByteStream {
    const QByteArray& bytes;
    int at = 0;

    bool more() const { return at < bytes.size(); }
    int next() { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : 0; }
    // An index below n (n > 0).
    int below(int n) { return (next() | next() << 8) % n; }
};

// One record from the stream, on an element of the cage as it stands;
// false when the cage has no element of the kind it needs.
bool nextRecord(ByteStream& in, const QMesh& cage, CageModeling::CageOperationRecord& r,
                QList<CageModeling::CageSplitPoint>& points)
{
    const int counts[5] = {0, static_cast<int>(cage.n_faces()), static_cast<int>(cage.n_edges()), 0,
                           static_cast<int>(cage.n_vertices())};
    static const int kinds[3] = {1, 2, 4};
    r = CageModeling::CageOperationRecord();
    points.clear();
    const int op = in.next() % 7;
    r.type = op == 6 ? CageModeling::CageOperationRecord::Split : op;
    r.pickType = kinds[in.next() % 3];
    if (r.type == CageModeling::CageOperationRecord::Extrude
        || r.type == CageModeling::CageOperationRecord::Delete)
        r.pickType = 1;
    if (r.type == CageModeling::CageOperationRecord::Merge && r.pickType == 1)
        r.pickType = 2;
    if (counts[r.pickType] == 0)
        return false;
    r.element = in.below(counts[r.pickType]);
    r.mode = in.next() & 1;
    // Values with few digits, so the written list keeps them exactly.
    r.value = (in.next() % 17) / 16.0;
    if (r.type == CageModeling::CageOperationRecord::Translate) {
        r.x = (in.next() % 33 - 16) / 16.0;
        r.z = (in.next() % 33 - 16) / 16.0;
    }
    if (r.type == CageModeling::CageOperationRecord::Smooth)
        r.value = r.mode;
    if (r.type == CageModeling::CageOperationRecord::Split)
        r.mode = 1;
    if (r.type == CageModeling::CageOperationRecord::Extrude)
        r.mode = 0;
    if (op == 6) {
        // A free split between two points of the face's boundary.
        r.pickType = 1;
        r.element = in.below(counts[1]);
        const int n = static_cast<int>(cage.valence(QMesh::FaceHandle(r.element)));
        int l = in.below(n);
        int m = in.below(n);
        if (l > m)
            std::swap(l, m);
        if (l == m)
            return true;  // a face split at the value instead
        r.mode = -1;
        const int flags = in.next();
        points << CageModeling::splitPointOnSide(cage, r.element, l, flags & 1, (flags >> 2) / 64.0 + 0.01)
               << CageModeling::splitPointOnSide(cage, r.element, m, flags & 2, (in.next() % 63 + 1) / 64.0);
    }
    return true;
}

void scriptedDesign(const QByteArray& bytes)
{
    ByteStream in {bytes};
    SceneGraph::CageModelingNode& node = sharedNode(0);
    CageModeling::OperationManager manager(&node, -1);
    manager.initType = in.next() % 3;
    manager.newDesign();
    const QMesh& cage = *node.cage;
    while (in.more() && manager.historySize() < kMaxRecords
           && static_cast<int>(cage.n_faces()) < kMaxFaces) {
        CageModeling::CageOperationRecord r;
        QList<CageModeling::CageSplitPoint> points;
        if (!nextRecord(in, cage, r, points))
            break;
        manager.addRecord(r);
        if (r.type == CageModeling::CageOperationRecord::Extrude) {
            // The pair an extrusion writes: the new top face moves.
            manager.rebuildToStep(manager.historySize(), false);
            r.mode = 1;
            r.element = static_cast<int>(cage.n_faces()) - 1;
            r.z = 0.25;
            manager.addRecord(r);
        }
        if (!points.isEmpty())
            manager.setSplitPoints(points);
        manager.rebuildToStep(manager.historySize(), false);
        checkCage(cage);
    }
    check(manager.unfitRecords == 0);

    // The record list replays to the same cage: the same elements by the
    // same indices.
    QStringList lines;
    manager.writeDesignRecords(lines);
    SceneGraph::CageModelingNode& otherNode = sharedNode(1);
    CageModeling::OperationManager other(&otherNode, -1);
    other.readDesignRecords(lines);
    const QMesh& again = *otherNode.cage;
    check(again.n_vertices() == cage.n_vertices() && again.n_edges() == cage.n_edges()
          && again.n_faces() == cage.n_faces());
    for (auto f : cage.faces())
        check(CageModeling::faceLoop(cage, f.idx()).corners
              == CageModeling::faceLoop(again, f.idx()).corners);
    for (auto v : cage.vertices())
        check((cage.point(v) - again.point(v)).length() <= 1e-3 * (1.0 + cage.point(v).length()));
    undoAndRedo(manager, cage);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // One reading per input, chosen by its look: text that starts with a
    // digit is a design file when it has a section, else a record list;
    // anything else drives the scripted design.
    if (!bytes.isEmpty() && bytes[0] >= '0' && bytes[0] <= '9') {
        if (bytes.contains('~'))
            designFile(bytes);
        else
            recordList(bytes);
    } else {
        scriptedDesign(bytes);
    }
    return 0;
}
