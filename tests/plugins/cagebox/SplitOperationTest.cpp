#include "CageTestSupport.h"
#include "ManagerTestSupport.h"

#include "plugins/cagebox/core/OperationSplit.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

std::shared_ptr<OperationSplit> installSplit(PickScene& s)
{
    s.manager.setOperation(3);
    return std::dynamic_pointer_cast<OperationSplit>(
        s.node->findEventHandler("CageModelingOperationBase"));
}

void click(PickScene& s, const Vec3& at)
{
    const int x = static_cast<int>(at[0] + 0.5);
    const int y = static_cast<int>(at[1] + 0.5);
    s.node->dispatchMouseMove(x, y);
    s.node->dispatchMousePress(x, y, 1, 0);
    s.node->dispatchMouseRelease(x, y, 1, 0);
}

// The same cage replayed from the design's record list in a new dialog.
void expectReplaysTheSame(const PickScene& s)
{
    CageDesign again;
    again.manager.readDesignRecords(s.written());
    EXPECT_EQ(again.manager.unfitRecords, 0);
    const QMesh& a = *s.node->cage;
    const QMesh& b = *again.node->cage;
    ASSERT_EQ(a.n_vertices(), b.n_vertices());
    ASSERT_EQ(a.n_faces(), b.n_faces());
    for (auto v : a.vertices())
        EXPECT_VEC_NEAR(a.point(v), b.point(v), 1e-6);
}

}  // namespace

TEST(SplitOperation, APendingFaceSplitFollowsTheRatioUntilApplied)
{
    PickScene s;
    auto op = installSplit(s);
    ASSERT_TRUE(op);
    s.manager.setPickMode(1);
    // A ratio change with nothing pending only stores the ratio.
    op->setRatio(0.5f);
    EXPECT_EQ(s.node->cage->n_faces(), 6u);

    click(s, Vec3(200, 200, 0));  // the +X face, index 3
    EXPECT_EQ(s.node->cage->n_faces(), 10u);
    EXPECT_TRUE(op->hasPendingEdit());
    EXPECT_TRUE(s.manager.isHistoryEmpty());
    EXPECT_EQ(op->currentPick, (ElementPick {1, 9}));
    op->setRatio(0.25f);
    MeshBox inner;
    {
        QMesh corners;
        for (auto v : s.node->cage->fv_range(QMesh::FaceHandle(9)))
            corners.add_vertex(s.node->cage->point(v));
        inner = boxOf(corners);
    }
    EXPECT_VEC_NEAR(inner.upper, Vec3(0.5, 0.125, 0.125), 1e-7);
    EXPECT_VEC_NEAR(inner.lower, Vec3(0.5, -0.125, -0.125), 1e-7);

    op->apply();
    EXPECT_FALSE(op->hasPendingEdit());
    EXPECT_EQ(s.written(), QStringList({"0 1 20", "s 1 3 0.25"}));
    expectReplaysTheSame(s);

    // After the apply the ratio only changes what the next split uses.
    op->setRatio(0.5f);
    expectReplaysTheSame(s);

    // A pending split is committed by undo before it is undone.
    click(s, Vec3(200, 200, 0));
    EXPECT_EQ(s.node->cage->n_faces(), 14u);
    s.manager.undo();
    EXPECT_EQ(s.manager.historySize(), 1);
    EXPECT_EQ(s.node->cage->n_faces(), 10u);
}

TEST(SplitOperation, AnEdgeSplitIsReplacedByTheRatioAndRecordedAsAnEdge)
{
    PickScene s;
    auto op = installSplit(s);
    const int e = edgeBetween(*s.node->cage, 1, 2);  // the +X face's top edge
    op->pressedPick = ElementPick {2, e};
    op->operationStart(0, 0);
    EXPECT_EQ(op->currentPick, (ElementPick {2, e}));
    EXPECT_EQ(s.node->cage->n_faces(), 8u);
    op->setRatio(0.2f);
    op->apply();
    EXPECT_EQ(s.written(), QStringList({"0 1 20", QString("s 2 %1 0.2").arg(e)}));
    expectReplaysTheSame(s);
    // Vertices are not split.
    op->pressedPick = ElementPick {4, 0};
    op->operationStart(0, 0);
    EXPECT_FALSE(op->hasPendingEdit());
    EXPECT_EQ(s.node->cage->n_faces(), 8u);
}

TEST(SplitOperation, FreeSplitOffersSnappedPointsAndCutsBetweenTwo)
{
    PickScene s;
    auto op = installSplit(s);
    s.manager.setPickMode(1);
    op->setFreeMethod(true);
    op->setAdsorb(true);
    op->setAdsorbDivisions(3);

    // Near a third of the top edge of the +X face, from inside the face.
    const Vec3 nearThird = s.window(Vec3(0.5, 0.5 - 1.0 / 3.0 + 0.02, 0.47));
    op->updateCandidate(static_cast<int>(nearThird[0]), static_cast<int>(nearThird[1]), 0.1);
    EXPECT_TRUE(op->candidateState == 1 || op->candidateState == 2) << op->candidateState;
    EXPECT_FALSE(op->candidate.onVertex);
    EXPECT_EQ(op->candidate.element, 3);
    EXPECT_NEAR(op->candidate.z, 0.5, 1e-9);
    EXPECT_NEAR(std::fabs(op->candidate.y), 1.0 / 6.0, 1e-9);
    // Beyond reach of every side: no candidate.
    const Vec3 middle = s.window(Vec3(0.5, 0, 0));
    op->updateCandidate(static_cast<int>(middle[0]), static_cast<int>(middle[1]), 0.1);
    EXPECT_EQ(op->candidateState, -2);

    // Halves: the midpoints of the top and the bottom edge.
    op->setAdsorbDivisions(2);
    // Just above the box the ray meets no face: the nearest edge offers its
    // snapped point, on a face of that edge.
    const Vec3 above = s.window(Vec3(0.5, 0.05, 0.53));
    op->updateCandidate(static_cast<int>(above[0]), static_cast<int>(above[1]), 0.1);
    EXPECT_EQ(op->candidateState, -1);
    EXPECT_FALSE(op->candidate.onVertex);
    EXPECT_VEC_NEAR(Vec3(op->candidate.x, op->candidate.y, op->candidate.z), Vec3(0.5, 0, 0.5),
                    1e-12);
    ASSERT_TRUE(op->candidate.element == 0 || op->candidate.element == 3);
    EXPECT_EQ(splitPointOn(*s.node->cage, op->candidate.element, op->candidate.facePosition, false)
                  .halfedge,
              op->candidate.halfedge);
    click(s, s.window(Vec3(0.5, 0.02, 0.47)));
    ASSERT_EQ(op->startPoints.size(), 1);
    EXPECT_FALSE(op->hasPendingEdit());
    EXPECT_TRUE(s.node->markerShown);
    // Applying with only the first point placed writes nothing.
    op->apply();
    EXPECT_TRUE(s.manager.isHistoryEmpty());

    click(s, s.window(Vec3(0.5, -0.02, -0.47)));
    EXPECT_TRUE(op->startPoints.isEmpty());
    EXPECT_FALSE(s.node->markerShown);
    EXPECT_TRUE(op->hasPendingEdit());
    EXPECT_EQ(s.node->cage->n_faces(), 7u);
    const std::vector<int> counts = valenceCounts(*s.node->cage);
    EXPECT_EQ(counts[4], 5);
    EXPECT_EQ(counts[5], 2);
    op->apply();
    const QStringList lines = s.written();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("s 1 3 ")) << lines[1].toStdString();
    EXPECT_EQ(lines[1].split(' ').size(), 16);
    expectReplaysTheSame(s);

    // Leaving the free method drops an offered point: presses on empty
    // space go to the view again.
    op->updateCandidate(static_cast<int>(nearThird[0]), static_cast<int>(nearThird[1]), 0.1);
    ASSERT_GE(op->candidateState, -1);
    op->setFreeMethod(false);
    EXPECT_EQ(op->candidateState, -2);
    EXPECT_FALSE(op->isActive());

    // Undo and redo keep the two points with the record.
    s.manager.undo();
    EXPECT_EQ(s.node->cage->n_faces(), 6u);
    s.manager.redo();
    EXPECT_EQ(s.node->cage->n_faces(), 7u);
    EXPECT_EQ(s.written(), lines);
}

TEST(SplitOperation, UndoCommitsAPendingSplitWhateverTheLastRecord)
{
    PickScene s;
    s.manager.addRecord(makeRecord(0, 0, 1, 3));
    s.manager.addRecord(makeRecord(0, 1, 1, 9, 0.25, 0, 0));
    s.manager.replayAll();
    auto op = installSplit(s);
    op->pressedPick = ElementPick {1, 0};
    op->operationStart(0, 0);
    EXPECT_EQ(s.node->cage->n_faces(), 14u);

    s.manager.undo();
    EXPECT_EQ(s.manager.historySize(), 2);
    EXPECT_EQ(s.node->cage->n_faces(), 10u);
    EXPECT_FALSE(op->hasPendingEdit());
    op->apply();  // nothing is left to record
    EXPECT_EQ(s.manager.historySize(), 2);
    s.manager.redo();
    EXPECT_EQ(s.node->cage->n_faces(), 14u);
    EXPECT_EQ(s.written().last(), "s 1 0 0.5");
}

TEST(SplitOperation, ADegenerateFreeSplitIsRecordedAndReplaysAsNoChange)
{
    PickScene s;
    auto op = installSplit(s);
    s.manager.setPickMode(1);
    op->setFreeMethod(true);
    op->setAdsorb(true);
    const Vec3 at = s.window(Vec3(0.5, 0.02, 0.47));
    click(s, at);
    click(s, at);  // the same point again: nothing to cut
    EXPECT_TRUE(op->hasPendingEdit());
    EXPECT_EQ(s.node->cage->n_faces(), 6u);
    op->apply();
    EXPECT_EQ(s.manager.historySize(), 1);
    expectReplaysTheSame(s);
}

namespace {

// The free-split point at p, the midpoint of a side of the cage.
CageSplitPoint sidePointAt(const QMesh& cage, const Vec3& p)
{
    for (auto f : cage.faces())
        for (int k = 0; k < static_cast<int>(cage.valence(f)); ++k) {
            const CageSplitPoint s = splitPointOn(cage, f.idx(), k, false);
            if ((Vec3(s.x, s.y, s.z) - p).length() < 1e-9)
                return s;
        }
    ADD_FAILURE() << "no side has its midpoint there";
    return CageSplitPoint();
}

// A press of the free method on the point offered at p.
void pressOffered(OperationSplit& op, const QMesh& cage, const Vec3& p)
{
    op.candidate = sidePointAt(cage, p);
    op.candidateState = -1;
    op.operationStart(0, 0);
}

}  // namespace

// A second point that shares no face with the first starts the cut over
// from it: the next point cuts from there, never from the point left
// behind, even where that one shares a face with the next.
TEST(SplitOperation, AFreeSplitPointOnNoFaceOfTheFirstStartsTheCutOver)
{
    PickScene s;
    auto op = installSplit(s);
    op->setFreeMethod(true);
    const QMesh& cage = *s.node->cage;
    const Vec3 leftBehind(0.5, 0, 0.5);  // on the +X and the top face
    const Vec3 start(-0.5, 0, -0.5);     // on the -X and the bottom face
    const Vec3 end(0.5, 0, -0.5);        // on the +X and the bottom face

    pressOffered(*op, cage, leftBehind);
    pressOffered(*op, cage, start);
    EXPECT_EQ(cage.n_faces(), 6u);
    EXPECT_FALSE(op->hasPendingEdit());
    EXPECT_EQ(op->startPoints.size(), 1);
    if (!op->startPoints.isEmpty())
        EXPECT_VEC_NEAR(Vec3(op->startPoints[0].x, op->startPoints[0].y, op->startPoints[0].z),
                        start, 1e-12);
    EXPECT_TRUE(s.node->markerShown);

    pressOffered(*op, cage, end);
    EXPECT_TRUE(op->hasPendingEdit());
    EXPECT_TRUE(op->startPoints.isEmpty());
    // The bottom is cut from start to end; nothing is cut at the point left
    // behind.
    auto vertexAt = [&](const Vec3& p) {
        for (auto v : cage.vertices())
            if ((cage.point(v) - p).length() < 1e-9)
                return v.idx();
        return -1;
    };
    const int a = vertexAt(start);
    const int b = vertexAt(end);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const int cut = edgeBetween(cage, a, b);
    ASSERT_GE(cut, 0);
    EXPECT_EQ(cage.edgeSmooth(2 * cut), 0);
    EXPECT_EQ(vertexAt(leftBehind), -1);
    EXPECT_EQ(cage.n_faces(), 7u);
    op->apply();
    expectReplaysTheSame(s);
}
