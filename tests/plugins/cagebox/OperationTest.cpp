#include "CageTestSupport.h"
#include "ManagerTestSupport.h"

#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/cagebox/core/OperationExtrude.h"
#include "plugins/cagebox/core/OperationTranslate.h"
#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::CageModeling;

TEST(CageOperations, PickFindsTheNearestFaceThenEdgesAndVertices)
{
    PickScene s;
    OperationExtrude op(s.node.get(), s.node->cage.get(), &s.manager);
    EXPECT_FALSE(s.node->manipulator->enabled);
    const struct {
        int mode;
        int x, y;
        ElementPick expected;
    } cases[] = {
        {1, 200, 200, {1, 3}},  // +X face, though -X is on the ray too
        {2, 200, 200, {0, -1}},
        {7, 200, 200, {1, 3}},
        {0, 200, 200, {0, -1}},
    };
    for (const auto& c : cases) {
        s.manager.setPickMode(c.mode);
        const ElementPick p = op.pick(c.x, c.y);
        EXPECT_EQ(p.type, c.expected.type) << c.mode;
        EXPECT_EQ(p.index, c.expected.index) << c.mode;
    }
    // Through the corner (0.5, 0.5, 0.5): the vertex wins with vertices on.
    Vec3 win;
    {
        const Matrix m = s.node->camera->projectionMatrix * s.node->camera->modelviewMatrix;
        const Vec4 clip = m.transform(Vec4(0.5, 0.5, 0.5, 1.0));
        win = Vec3((clip[0] / clip[3] + 1) * 200, (clip[1] / clip[3] + 1) * 200, 0);
    }
    s.manager.setPickMode(7);
    const ElementPick corner = op.pick(static_cast<int>(win[0] - 1), static_cast<int>(win[1] - 1));
    EXPECT_EQ(corner.type, 4);
    EXPECT_EQ(corner.index, 2);
}

TEST(CageOperations, AnExtrusionAppliedWithoutADragWritesBothRecords)
{
    PickScene s;
    auto op = s.install<OperationExtrude>(0);
    ASSERT_TRUE(op);
    s.click(200, 200);
    EXPECT_EQ(s.node->cage->n_faces(), 10u);
    EXPECT_TRUE(op->hasPendingEdit());
    EXPECT_TRUE(s.manager.isHistoryEmpty());

    op->setDistance(0.25f);
    EXPECT_NEAR(s.node->cage->faceCentroid(9)[0], 0.75 + 1e-5, 1e-9);
    op->setDistance(0.0f);
    op->apply();
    QStringList lines = s.written();
    EXPECT_EQ(lines, QStringList({"0 2 20", "e 0 1 3 0 0 0", "e 1 1 9 0 0 0"}));
    EXPECT_FALSE(op->hasPendingEdit());

    // Undo while an extrusion is pending first commits it, then undoes it.
    s.click(200, 200);
    EXPECT_EQ(s.node->cage->n_faces(), 14u);
    s.manager.undo();
    EXPECT_EQ(s.manager.historySize(), 2);
    EXPECT_EQ(s.node->cage->n_faces(), 10u);
    EXPECT_EQ(s.manager.redoList.size(), 2);
}

TEST(CageOperations, TranslateMovesAlongTheTakenArrow)
{
    PickScene s;
    auto op = s.install<OperationTranslate>(1);
    ASSERT_TRUE(op);
    s.click(200, 200);
    ASSERT_TRUE(s.node->axis->isVisible());
    EXPECT_EQ(op->currentPick, (ElementPick {1, 3}));
    // Take the Z arrow as a press on its tip would, then type a distance.
    s.node->axis->selected = 2;
    op->setDistance(0.5f);
    EXPECT_NEAR(s.node->cage->faceCentroid(3)[2], 0.5, 1e-12);
    op->apply();
    EXPECT_FALSE(s.node->axis->isVisible());
    EXPECT_EQ(s.written(), QStringList({"0 1 20", "t 1 3 0 0 0.5"}));
    // Switching the operation off hides nothing more and removes it.
    s.manager.setOperation(9);
    EXPECT_FALSE(s.node->findEventHandler("CageModelingOperationBase"));
    EXPECT_TRUE(s.node->manipulator->enabled);
}

// A distance typed again before the move is applied replaces the one
// before: the cage shows the last, the record holds the last, and the
// record list replays to the cage on screen.
TEST(CageOperations, ASecondTypedDistanceReplacesTheFirst)
{
    const struct {
        int operation;
        const char* record;
    } cases[] = {
        {0, "e 1 1 9 -0.25 0 0"},  // extrude the +X face, move the new face
        {1, "t 1 3 -0.25 0 0"},  // translate the +X face along X
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        PickScene s;
        s.manager.setOperation(c.operation);
        auto op = s.node->findEventHandler("CageModelingOperationBase");
        ASSERT_TRUE(op);
        s.manager.setPickMode(1);
        s.node->dispatchMousePress(200, 200, 1, 0);
        s.node->dispatchMouseRelease(200, 200, 1, 0);
        auto extrude = std::dynamic_pointer_cast<OperationExtrude>(op);
        auto translate = std::dynamic_pointer_cast<OperationTranslate>(op);
        const int face = extrude ? 9 : 3;
        if (translate)
            s.node->axis->selected = 0;  // the X arrow taken
        for (float d : {0.5f, -0.25f}) {
            if (extrude)
                extrude->setDistance(d);
            else
                translate->setDistance(d);
        }
        EXPECT_NEAR(s.node->cage->faceCentroid(face)[0], 0.25, 1e-4);
        if (extrude)
            extrude->apply();
        else
            translate->apply();
        const QStringList lines = s.written();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), c.record);

        CageDesign replay;
        replay.manager.readDesignRecords(lines);
        ASSERT_EQ(replay.node->cage->n_vertices(), s.node->cage->n_vertices());
        for (auto v : s.node->cage->vertices())
            EXPECT_VEC_NEAR(replay.node->cage->point(v), s.node->cage->point(v), 1e-6);
    }
}

// Taking another arrow of the moved element commits the move so far and
// goes on with the same element, still lit; applying lets it go unlit.
TEST(CageOperations, AnotherArrowGoesOnWithTheElementLit)
{
    PickScene s;
    auto op = s.install<OperationTranslate>(1);
    ASSERT_TRUE(op);
    auto click = [&s](const Vec3& at) {
        const Vec3 w = s.window(at);
        s.click(static_cast<int>(w[0] + 0.5), static_cast<int>(w[1] + 0.5));
    };
    auto lit = [&s] { return s.node->cage->status(QMesh::FaceHandle(3)).selected(); };
    s.click(200, 200);
    ASSERT_EQ(op->currentPick, (ElementPick {1, 3}));
    const OperationAxis& gizmo = *s.node->axis;
    click(gizmo.origin + gizmo.axes[1] * gizmo.size);  // the Y arrow
    ASSERT_EQ(op->lastAxis, 1);
    op->setDistance(0.25f);
    click(gizmo.origin + gizmo.axes[2] * gizmo.size);  // the Z arrow
    EXPECT_EQ(op->lastAxis, 2);
    EXPECT_EQ(op->currentPick, (ElementPick {1, 3}));
    EXPECT_TRUE(gizmo.isVisible());
    EXPECT_TRUE(lit());
    EXPECT_EQ(s.written(), QStringList({"0 1 20", "t 1 3 0 0.25 0"}));

    op->apply();
    EXPECT_FALSE(lit());
    EXPECT_FALSE(gizmo.isVisible());
}
