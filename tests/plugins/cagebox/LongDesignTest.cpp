#include "CageTestSupport.h"
#include "ManagerTestSupport.h"
#include "ScriptedDesign.h"

#include "plugins/cagebox/core/ExtrudeCage.h"

#include <gtest/gtest.h>

#include <random>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

// A design that grows the cage: every kind of record first, then
// extrusions of random faces, each moved out, and moves of faces, edges and
// vertices in between.
void growingDesign(CageDesign& d, int extrusions)
{
    script(d);
    const QMesh& cage = *d.node->cage;
    std::mt19937 random(20261213);
    auto any = [&random](std::size_t n) {
        return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    for (int i = 0; i < extrusions; ++i) {
        push(d, makeRecord(0, 0, 1, any(cage.n_faces())));
        push(d, makeRecord(0, 1, 1, static_cast<int>(cage.n_faces()) - 1, 0.1, -0.2, 0.3));
        if (i % 3 == 0)
            push(d, makeRecord(1, 0, 1, any(cage.n_faces()), 0.01, 0.02, -0.01));
        if (i % 5 == 0)
            push(d, makeRecord(1, 0, 2, any(cage.n_edges()), 0.0, 0.03, 0.0));
        if (i % 7 == 0)
            push(d, makeRecord(1, 0, 4, any(cage.n_vertices()), -0.02, 0.0, 0.01));
    }
}

}  // namespace

// Removing the one deleted face in place leaves the mesh exactly as a
// garbage collection does: the last face in the freed slot with its loop,
// properties and normal, whichever face goes.
TEST(LongDesign, RemovingTheOnlyDeletedFaceIsAGarbageCollection)
{
    CageDesign d;
    script(d);
    const QMesh& cage = *d.node->cage;
    for (int f : {0, 3, static_cast<int>(cage.n_faces()) - 2, static_cast<int>(cage.n_faces()) - 1}) {
        SCOPED_TRACE(f);
        QMesh collected = cage;
        QMesh removed = cage;
        for (QMesh* m : {&collected, &removed}) {
            for (auto h : m->fh_range(QMesh::FaceHandle(f)))
                m->set_face_handle(h, QMesh::FaceHandle());
            m->status(QMesh::FaceHandle(f)).set_deleted(true);
        }
        collected.garbage_collection(true, true, true);
        removed.removeOnlyDeletedFace(QMesh::FaceHandle(f));
        expectSameMesh(collected, removed);
    }
}

// Replaying a design updates the normals of the faces each step touched
// only; the cage, its numbering and its normals are those of a replay that
// updates every normal at every step, so every later record lands where it
// did.
TEST(LongDesign, NormalsOfTheTouchedFacesAloneGiveTheSameCage)
{
    CageDesign d;
    growingDesign(d, 60);
    EXPECT_EQ(d.manager.unfitRecords, 0);

    CageDesign whole;
    whole.manager.levels = -1;
    whole.manager.readDesignRecords(d.written());
    ASSERT_EQ(whole.manager.historySize(), d.manager.historySize());
    for (int step = 0; step <= whole.manager.historySize(); ++step) {
        whole.manager.rebuildToStep(step, false);
        // The next update walks the whole cage, as every update once did.
        whole.node->cage->invalidateNormals();
    }
    expectSameMesh(*d.node->cage, *whole.node->cage);
    EXPECT_EQ(whole.manager.unfitRecords, 0);
}

// A design of many records applies in full: 20,000 extrusions and moves
// from the stored text give the cage grown by four vertices and four faces
// an extrusion.
TEST(LongDesign, ADesignOfManyRecordsApplies)
{
    constexpr int pairs = 10000;
    QStringList lines {QStringLiteral("0 %1 20").arg(2 * pairs)};
    for (int i = 0; i < pairs; ++i) {
        lines << QStringLiteral("e 0 1 %1 0 0 0").arg(i % 6);
        lines << QStringLiteral("e 1 1 %1 0 0 0.01").arg(5 + 4 * (i + 1));
    }
    CageDesign d;
    d.manager.levels = -1;
    ASSERT_TRUE(d.manager.readDesignRecords(lines));
    EXPECT_EQ(d.manager.historySize(), 2 * pairs);
    EXPECT_EQ(d.manager.skippedLines, 0);
    EXPECT_EQ(d.manager.unfitRecords, 0);
    EXPECT_EQ(d.node->cage->n_vertices(), 8u + 4u * pairs);
    EXPECT_EQ(d.node->cage->n_faces(), 6u + 4u * pairs);
}

// A record list longer than any design made in the dialog is refused whole:
// the design stays as it was.
TEST(LongDesign, AListOverTheRecordLimitIsRefused)
{
    CageDesign d;
    script(d);
    const QStringList before = d.written();
    QStringList lines {QStringLiteral("0 0 20")};
    for (int i = 0; i <= OperationManager::maxRecords; ++i)
        lines << QStringLiteral("t 4 0 0 0 0.001");
    EXPECT_FALSE(d.manager.readDesignRecords(lines));
    EXPECT_EQ(d.written(), before);
    lines.removeLast();
    d.manager.levels = -1;
    EXPECT_TRUE(d.manager.readDesignRecords(lines));
    EXPECT_EQ(d.manager.historySize(), OperationManager::maxRecords);
}
