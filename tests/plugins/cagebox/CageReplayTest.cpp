#include "CageTestSupport.h"
#include "ManagerTestSupport.h"

#include "plugins/cagebox/core/CageLoop.h"
#include "plugins/cagebox/core/MergeCage.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

// Appends a record to the design and applies it to the cage, as an
// operation does when it commits.
void push(CageDesign& d, const CageOperationRecord& r, const QList<CageSplitPoint>& points = {})
{
    d.manager.addRecord(r);
    if (!points.isEmpty())
        d.manager.setSplitPoints(points);
    const int unfit = d.manager.unfitRecords;
    d.manager.rebuildToStep(d.manager.historySize(), false);
    EXPECT_EQ(d.manager.unfitRecords, unfit) << "record " << d.manager.historySize() - 1;
}

// The first edge whose merge succeeds.
int mergeableEdge(const QMesh& cage)
{
    for (auto e : cage.edges()) {
        QMesh copy = cage;
        if (MergeCage().mergeEdge(&copy, e.idx(), true))
            return e.idx();
    }
    return -1;
}

void expectSameCage(const QMesh& a, const QMesh& b)
{
    ASSERT_EQ(a.n_vertices(), b.n_vertices());
    ASSERT_EQ(a.n_faces(), b.n_faces());
    ASSERT_EQ(a.n_edges(), b.n_edges());
    for (auto v : a.vertices()) {
        EXPECT_VEC_NEAR(a.point(v), b.point(v), 1e-6);
        EXPECT_EQ(a.vertexSmooth(v.idx()), b.vertexSmooth(v.idx()));
    }
    for (auto f : a.faces())
        EXPECT_EQ(faceLoop(a, f.idx()).corners, faceLoop(b, f.idx()).corners);
    for (auto h : a.halfedges())
        EXPECT_EQ(a.edgeSmooth(h.idx()), b.edgeSmooth(h.idx()));
}

// Every kind of record, each on the cage the ones before it made.
void script(CageDesign& d)
{
    QMesh& cage = *d.node->cage;
    push(d, makeRecord(0, 0, 1, 0));
    push(d, makeRecord(0, 1, 1, 9, 0, 0, 0.5));
    push(d, makeRecord(3, 1, 1, 9, 0, 0, 0, 0.5));  // inset the top
    push(d, makeRecord(1, 0, 4, 15, 0, 0, 0.125));  // raise an inner corner
    push(d, makeRecord(3, 1, 2, edgeBetween(cage, 1, 2), 0, 0, 0, 0.25));
    push(d, makeRecord(3, -1, 1, 3, 0, 0, 0, 0.5),
         {splitPointOn(cage, 3, 0, false), splitPointOn(cage, 3, 2, false)});
    push(d, makeRecord(3, 1, 4, 4, 0, 0, 0, 0.5));  // a bottom corner
    push(d, makeRecord(2, 1, 2, 3, 0, 0, 0, 0));  // a sharp edge, smart
    push(d, makeRecord(2, 0, 4, 6, 0, 0, 0, 0));  // a pinned vertex
    push(d, makeRecord(2, 0, 1, 2, 0, 0, 0, 0));  // a sharp face
    push(d, makeRecord(4, 0, 1, 1));
    push(d, makeRecord(5, 1, 2, mergeableEdge(cage)));
    // A cut, its edge merged away, then one of its ends.
    push(d, makeRecord(3, -1, 1, 0, 0, 0, 0, 0.5),
         {splitPointOn(cage, 0, 0, false), splitPointOn(cage, 0, 2, false)});
    const int n = static_cast<int>(cage.n_vertices());
    push(d, makeRecord(5, 0, 2, edgeBetween(cage, n - 2, n - 1)));
    const std::size_t before = cage.n_vertices();
    push(d, makeRecord(5, 1, 4, n - 1));
    EXPECT_LT(cage.n_vertices(), before);
}

}  // namespace

TEST(CageReplay, EveryKindOfRecordReplaysTheSameCageFromTheRecordList)
{
    CageDesign d;
    script(d);
    EXPECT_EQ(d.manager.unfitRecords, 0);
    const QMesh& cage = *d.node->cage;
    const QStringList lines = d.written();
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[6].count(' '), 15);  // the free split with its points

    // Read back into a fresh dialog: the same cage.
    CageDesign again;
    again.manager.readDesignRecords(lines);
    EXPECT_EQ(again.manager.skippedLines, 0);
    EXPECT_EQ(again.manager.unfitRecords, 0);
    expectSameCage(cage, *again.node->cage);
    EXPECT_EQ(again.written(), lines);

    // Undo everything, redo everything: the same cage again.
    QMesh before = *again.node->cage;
    while (!again.manager.isHistoryEmpty())
        again.manager.undo();
    EXPECT_EQ(again.node->cage->n_faces(), 6u);
    while (!again.manager.isRedoEmpty())
        again.manager.redo();
    expectSameCage(before, *again.node->cage);
    EXPECT_EQ(again.manager.unfitRecords, 0);
}

TEST(CageReplay, SplitSmoothDeleteAndMergeRecordsTakeEffectOnReplay)
{
    const struct {
        const char* record;
        int faces;
        int vertices;
    } cases[] = {
        {"s 1 0 0.5", 10, 12},
        {"s 2 0 0.5", 8, 12},
        {"s 4 2 0.5", 9, 11},
        {"d 1 0", 5, 8},
        {"g 0 2 0 0", 5, 8},
        {"g 1 2 0 0", 5, 6},
        {"g 1 4 0 0", 6, 8},  // three edges: refused
        {"m 0 1 0 0", 6, 8},
        {"s 1 0 0.5 0 0 0 0 0 0 0 0 0 2 0 0", 6, 8},  // half-edges of no point of face 0
    };
    for (const auto& c : cases) {
        CageDesign d;
        d.manager.readDesignRecords({"1 1 20", c.record});
        EXPECT_EQ(static_cast<int>(d.node->cage->n_faces()), c.faces) << c.record;
        EXPECT_EQ(static_cast<int>(d.node->cage->n_vertices()), c.vertices) << c.record;
        EXPECT_EQ(d.written()[1], QString(c.record)) << c.record;
    }
    // A sharp face shows in the flags the subdivision reads.
    CageDesign d;
    d.manager.readDesignRecords({"1 1 20", "m 0 1 0 0"});
    EXPECT_EQ(d.node->cage->faceSmooth(0), 0);
    for (auto v : d.node->cage->fv_range(QMesh::FaceHandle(0)))
        EXPECT_EQ(d.node->cage->vertexSmooth(v.idx()), 0);
}
