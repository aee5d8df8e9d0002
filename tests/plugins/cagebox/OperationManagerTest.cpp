/*
 * Drives the cage OperationManager through its record history: adding records, undo and redo,
 * replay at several surface levels, lone and paired extrude records, split points that move with
 * undo, refused rebuild steps, and starting a new design. It also checks camera focus and ruler
 * picks, and then the node's surface centring and scaling. CageDesign supplies a node, a manager
 * and the lines written. Undo moves records from history to redoList and redo moves them back. A
 * new record or a new design empties redoList.
 */
#include "CageTestSupport.h"
#include "ManagerTestSupport.h"

#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/scenegraph/Camera.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

QStringList recordLines(const CageDesign& d)
{
    QStringList lines = d.written();
    // The first written line comes before the records, as in the lists read later ("1 1 20" before
    // the "e" lines), so dropping it leaves only records to compare.
    lines.removeFirst();
    return lines;
}

}  // namespace

TEST(CageOperationManager, UndoOfAnExtrusionTakesBothRecordsAndRedoRestoresThem)
{
    CageDesign d;
    d.manager.addRecord(makeRecord(1, 0, 4, 2, 0, 0, 1));
    d.manager.addRecord(makeRecord(0, 0, 1, 3));
    d.manager.addRecord(makeRecord(0, 1, 1, 9, 0, 0, 0.5));
    const QStringList before = recordLines(d);

    // One undo removes the last two records together and puts both on redoList, leaving only the
    // first record.
    d.manager.undo();
    EXPECT_EQ(recordLines(d), before.mid(0, 1));
    EXPECT_EQ(d.manager.redoList.size(), 2);

    d.manager.redo();
    EXPECT_EQ(recordLines(d), before);
    EXPECT_TRUE(d.manager.isRedoEmpty());

    // Two undos empty the history, because the last two records count as a single step. Two redos
    // then restore all three records.
    d.manager.undo();
    d.manager.undo();
    EXPECT_TRUE(d.manager.isHistoryEmpty());
    d.manager.redo();
    d.manager.redo();
    EXPECT_EQ(recordLines(d), before);
}

// The surface follows the level count: a plain copy of the cage at 0,
// nothing at all below 0, while the cage replays and undoes the same.
TEST(CageOperationManager, SurfaceLevelsBelowZeroLeaveTheSurfaceEmpty)
{
    // levels + 1 indexes surfaceFaces. At -1 there is no surface, at 0 the surface is the 10-face
    // cage as it is, and at 1 each quad is split into four, giving 40.
    for (int levels : {-1, 0, 1}) {
        SCOPED_TRACE(levels);
        auto node = std::make_shared<SceneGraph::CageModelingNode>();
        CageModeling::OperationManager manager(node.get(), levels);
        manager.addRecord(makeRecord(0, 0, 1, 3));
        manager.addRecord(makeRecord(0, 1, 1, 9, 0, 0, 0.5));
        manager.replayAll();
        EXPECT_EQ(node->cage->n_faces(), 10u);
        const std::size_t surfaceFaces[] = {0u, 10u, 40u};
        EXPECT_EQ(node->surface->n_faces(), surfaceFaces[levels + 1]);
        manager.undo();
        EXPECT_EQ(node->cage->n_faces(), 6u);
        // Undo leaves the 6-face cage. Taking 6/10 of each expected count gives 0, 6 and 24, the
        // same levels applied to the smaller cage.
        EXPECT_EQ(node->surface->n_faces(), surfaceFaces[levels + 1] * 6 / 10);
    }
}

TEST(CageOperationManager, LoneExtrudeRecordsUndoAndRedoAlone)
{
    const struct {
        const char* name;
        QStringList list;
    } cases[] = {
        {"lone mode 1", {"1 1 20", "e 1 1 0 0 0 1"}},
        {"lone mode 0", {"1 1 20", "e 0 1 0 0 0 0"}},
        {"reversed pair", {"1 2 20", "e 1 1 0 0 0 1", "e 0 1 0 0 0 0"}},
    };
    // Neither list holds a mode-0 record followed by a mode-1 record, so the undo loop needs one
    // undo per record to empty the history.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CageDesign d;
        d.manager.readDesignRecords(c.list);
        const QStringList before = recordLines(d);
        for (int i = 0; i < before.size(); ++i)
            d.manager.undo();
        EXPECT_TRUE(d.manager.isHistoryEmpty());
        EXPECT_EQ(d.manager.redoList.size(), before.size());
        // An undo on an empty history must leave redoList as it was, so the next redo still
        // restores exactly one record.
        d.manager.undo();  // nothing left: no change
        d.manager.redo();
        EXPECT_EQ(d.manager.historySize(), 1);
        for (int i = 1; i < before.size(); ++i)
            d.manager.redo();
        EXPECT_EQ(recordLines(d), before);
        // A redo with nothing left must not change the written records.
        d.manager.redo();  // nothing left
        EXPECT_EQ(recordLines(d), before);
    }
}

TEST(CageOperationManager, FreeSplitPointsTravelWithUndoAndRedo)
{
    CageDesign d;
    d.manager.addRecord(makeRecord(3, -1, 1, 0, 0, 0, 0, 0.5));
    CageSplitPoint a;
    a.facePosition = 0;
    a.halfedge = 0;
    CageSplitPoint b = a;
    b.facePosition = 2;
    b.x = 0.25;
    // Both points end up under key 0 of splitPoints, with b second. Undo moves them to
    // redoSplitPoints as one entry, and redo puts both back.
    d.manager.setSplitPoints({a, b});

    d.manager.undo();
    EXPECT_TRUE(d.manager.splitPoints.isEmpty());
    ASSERT_EQ(d.manager.redoSplitPoints.size(), 1);
    d.manager.redo();
    ASSERT_TRUE(d.manager.splitPoints.contains(0));
    EXPECT_EQ(d.manager.splitPoints[0][1].x, 0.25);
    EXPECT_TRUE(d.manager.redoSplitPoints.isEmpty());

    // A new record after an undo forgets what could be redone.
    d.manager.undo();
    // Adding a record after an undo clears both redoList and redoSplitPoints.
    d.manager.addRecord(makeRecord(4, 0, 1, 0));
    EXPECT_TRUE(d.manager.isRedoEmpty());
    EXPECT_TRUE(d.manager.redoSplitPoints.isEmpty());
}

TEST(CageOperationManager, StepsBeyondTheHistoryAreRefused)
{
    CageDesign d;
    d.manager.addRecord(makeRecord(4, 0, 1, 0));
    QSignalSpy operations(&d.manager, &OperationManager::signalOperation);
    // A step past historySize or below zero returns false and emits no signalOperation. Step 1 in
    // a one-record history succeeds and emits once.
    EXPECT_FALSE(d.manager.rebuildToStep(d.manager.historySize() + 1, true));
    EXPECT_FALSE(d.manager.rebuildToStep(-1, true));
    EXPECT_EQ(operations.count(), 0);
    EXPECT_TRUE(d.manager.rebuildToStep(1, true));
    EXPECT_EQ(operations.count(), 1);
}

TEST(CageOperationManager, ANewDesignLeavesNothingToRedo)
{
    CageDesign d;
    d.manager.addRecord(makeRecord(1, 0, 4, 2, 0, 0, 1));
    d.manager.undo();
    ASSERT_FALSE(d.manager.isRedoEmpty());
    d.manager.initType = 0;
    d.manager.setInitSize(40.0);
    // newDesign with initType 0 and size 40 empties both history and redo. Only the line "0 0 40"
    // is written, so a later redo has nothing to restore.
    d.manager.newDesign();
    EXPECT_TRUE(d.manager.isRedoEmpty());
    EXPECT_TRUE(d.manager.isHistoryEmpty());
    EXPECT_EQ(boxOf(*d.node->cage).upper, Vec3(1, 1, 1));
    d.manager.redo();
    EXPECT_TRUE(d.manager.isHistoryEmpty());
    EXPECT_EQ(d.written(), QStringList({"0 0 40"}));
}

TEST(CageOperationManager, FocusMovesTheEyeAlongItsLineUnlessTheCageIsEmpty)
{
    CageDesign d;
    SceneGraph::Camera& camera = *d.node->camera;
    camera.eye = Vec3(0, 10, 0);
    // The eye keeps its direction from the cage and ends at (0,3,0).
    d.manager.Dofocus();
    // r = |(1,1,1)| / sqrt(3) = 1 for the unit cube cage.
    EXPECT_VEC_NEAR(camera.eye, Vec3(0, 3, 0), 1e-12);

    d.node->cage->clear();
    camera.eye = Vec3(0, 10, 0);
    // With the cage cleared, focus leaves the eye where it was.
    d.manager.Dofocus();
    EXPECT_EQ(camera.eye, Vec3(0, 10, 0));
}

TEST(CageOperationManager, RulerCentresSkipPicksOutsideTheCage)
{
    CageDesign d;
    QSignalSpy ruler(&d.manager, &OperationManager::signalUpdaterulerinfo);
    // Picks (1,0) and (4,2) add centres, while (4,99) and (2,-1) fall outside the cage and add
    // none. Picking (1,0) again moves its centre behind (4,2). All five calls emit
    // signalUpdaterulerinfo, including the refused ones.
    d.manager.addRulerPick(1, 0);
    d.manager.addRulerPick(4, 2);
    d.manager.addRulerPick(4, 99);
    d.manager.addRulerPick(2, -1);
    d.manager.addRulerPick(1, 0);  // again: moves to the end
    ASSERT_EQ(d.manager.pickCentres.size(), 2);
    EXPECT_EQ(d.manager.pickCentres[0], Vec3(0.5, 0.5, 0.5));
    EXPECT_EQ(d.manager.pickCentres[1], Vec3(0, 0, 0.5));
    EXPECT_EQ(d.node->pickCentres, d.manager.pickCentres);
    EXPECT_EQ(ruler.count(), 5);
    // Clearing the picks also empties the copy held by the node.
    d.manager.clearRulerPicks();
    EXPECT_TRUE(d.node->pickCentres.isEmpty());
}

TEST(CageModelingNode, CentreAndScaleSurfaceAroundTheBoxCentre)
{
    const struct {
        double factor;
        double half;
    } cases[] = {{2.0, 2.0}, {0.0, 1.0}, {-3.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        SceneGraph::CageModelingNode node;
        QMesh& s = *node.surface;
        for (double x : {1.0, 3.0})
            for (double y : {1.0, 3.0})
                s.add_vertex(Vec3(x, y, x == 1.0 ? 1.0 : 3.0));
        s.add_face(std::vector<QMesh::VertexHandle> {QMesh::VertexHandle(0), QMesh::VertexHandle(1),
                                                     QMesh::VertexHandle(3)});
        EXPECT_FALSE(s.has_face_normals());  // geometry only until handed over
        // The surface is changed in place, and the returned pointer is that same mesh, now with
        // unit face normals.
        const auto out = node.centreAndScaleSurface(c.factor);
        EXPECT_EQ(out.get(), node.surface.get());
        ASSERT_TRUE(s.has_face_normals());
        EXPECT_NEAR(s.normal(QMesh::FaceHandle(0)).length(), 1.0, 1e-12);
        const MeshBox box = boxOf(s);
        EXPECT_VEC_NEAR(box.lower, Vec3(-c.half, -c.half, -c.half), 1e-12);
        EXPECT_VEC_NEAR(box.upper, Vec3(c.half, c.half, c.half), 1e-12);
    }
}
