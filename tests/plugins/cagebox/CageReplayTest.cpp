#include "CageTestSupport.h"
#include "ManagerTestSupport.h"
#include "ScriptedDesign.h"

#include "plugins/cagebox/core/CageLoop.h"
#include "plugins/cagebox/core/MergeCage.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::CageModeling;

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

// An edge or vertex made sharp is replayed with the smart flag it was made
// with: smart also pins the element's ends (or the vertex's edges) and the
// faces around it, plain only the element itself.
TEST(CageReplay, SmoothingReplaysWithItsSmartFlag)
{
    const struct {
        const char* record;
        int sharpVertices;
        int sharpEdges;
        int sharpFaces;
    } cases[] = {
        {"m 0 2 0 0", 0, 1, 0},
        {"m 1 2 0 0", 2, 1, 2},
        {"m 0 4 0 0", 1, 0, 0},
        {"m 1 4 0 0", 1, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        CageDesign d;
        d.manager.readDesignRecords({"1 1 20", c.record});
        ASSERT_EQ(d.manager.unfitRecords, 0);
        const QMesh& cage = *d.node->cage;
        int vertices = 0;
        for (auto v : cage.vertices())
            vertices += cage.vertexSmooth(v.idx()) == 0;
        int edges = 0;
        for (auto e : cage.edges())
            edges += cage.edgeSmooth(cage.halfedge_handle(e, 0).idx()) == 0;
        int faces = 0;
        for (auto f : cage.faces())
            faces += cage.faceSmooth(f.idx()) == 0;
        EXPECT_EQ(vertices, c.sharpVertices);
        EXPECT_EQ(edges, c.sharpEdges);
        EXPECT_EQ(faces, c.sharpFaces);
        EXPECT_EQ(d.written()[1], QString(c.record));
    }
}
