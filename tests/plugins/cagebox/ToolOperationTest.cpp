#include "CageTestSupport.h"
#include "ManagerTestSupport.h"

#include "plugins/cagebox/core/OperationDelete.h"
#include "plugins/cagebox/core/OperationMerge.h"
#include "plugins/cagebox/core/OperationSmooth.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

template <class Operation> std::shared_ptr<Operation> install(PickScene& s, int type)
{
    s.manager.setOperation(type);
    return std::dynamic_pointer_cast<Operation>(
        s.node->findEventHandler("CageModelingOperationBase"));
}

void press(PickScene& s, int x, int y)
{
    s.node->dispatchMousePress(x, y, 1, 0);
    s.node->dispatchMouseRelease(x, y, 1, 0);
}

}  // namespace

TEST(ToolOperations, SmoothRecordsOnlyWhatChangesAFlag)
{
    PickScene s;  // the box: every flag 0
    s.manager.setPickMode(1);
    auto op = install<OperationSmooth>(s, 2);
    ASSERT_TRUE(op);
    press(s, 200, 200);  // smooth (1) the +X face
    EXPECT_EQ(s.written(), QStringList({"0 1 20", "m 1 1 3 1"}));
    EXPECT_EQ(s.node->cage->faceSmooth(3), 1);
    press(s, 200, 200);  // the same face, the same settings: nothing
    EXPECT_EQ(s.manager.historySize(), 1);

    op->setSmoothMode(0);
    EXPECT_TRUE(op->settingsChanged);
    press(s, 200, 200);
    EXPECT_EQ(s.written().last(), "m 1 1 3 0");
    EXPECT_FALSE(op->settingsChanged);
    op->setSmart(true);  // no change of value
    EXPECT_FALSE(op->settingsChanged);
    // Sharp again on a face that is sharp already: no flag changes.
    op->setSmart(false);
    press(s, 200, 200);
    EXPECT_EQ(s.manager.historySize(), 2);

    s.manager.undo();
    EXPECT_EQ(s.node->cage->faceSmooth(3), 1);
}

TEST(ToolOperations, DeleteMergeAndRulerWriteWhatTheyDid)
{
    {
        PickScene s;
        s.manager.setPickMode(1);
        s.manager.setOperation(4);
        press(s, 200, 200);
        EXPECT_EQ(s.written(), QStringList({"0 1 20", "d 1 3"}));
        EXPECT_EQ(s.node->cage->n_faces(), 5u);
        press(s, 200, 200);  // now through the hole onto the -X face
        EXPECT_EQ(s.node->cage->n_faces(), 4u);
        s.manager.undo();
        s.manager.undo();
        EXPECT_EQ(s.node->cage->n_faces(), 6u);
    }
    {
        PickScene s;
        auto op = install<OperationMerge>(s, 5);
        ASSERT_TRUE(op);
        const int e = edgeBetween(*s.node->cage, 1, 2);
        op->setSmart(false);
        op->pressedPick = ElementPick {2, e};
        op->operationStart(0, 0);
        EXPECT_EQ(s.written(), QStringList({"0 1 20", QString("g 0 2 %1 0").arg(e)}));
        // A corner with three edges does not merge and writes nothing.
        op->pressedPick = ElementPick {4, 0};
        op->operationStart(0, 0);
        EXPECT_EQ(s.manager.historySize(), 1);
        // The end left with two edges does.
        op->pressedPick = ElementPick {4, 2};
        op->operationStart(0, 0);
        EXPECT_EQ(s.written().last(), "g 0 4 2 0");
        EXPECT_EQ(s.node->cage->n_vertices(), 7u);
    }
    {
        PickScene s;
        s.manager.setPickMode(1);
        s.manager.setOperation(6);
        press(s, 200, 200);
        press(s, 200, 200);
        ASSERT_EQ(s.manager.pickCentres.size(), 1);
        EXPECT_VEC_NEAR(s.manager.pickCentres.first(), Vec3(0.5, 0, 0), 1e-12);
        EXPECT_TRUE(s.manager.isHistoryEmpty());
    }
}

// A press that deletes nothing leaves the design exactly as it was: no
// record, and what could be redone still can.
TEST(ToolOperations, ARefusedDeleteWritesNoRecordAndKeepsTheRedoList)
{
    CageDesign s;  // the sphere cage of size 20
    const QMesh& cage = *s.node->cage;
    // The top inset into a ring and one ring quad deleted: the side face
    // beside it then meets the hole only at a corner.
    s.manager.addRecord(makeRecord(CageOperationRecord::Split, 1, 1, 0, 0, 0, 0, 0.5));
    s.manager.replayAll();
    s.manager.addRecord(makeRecord(CageOperationRecord::Delete, 0, 1, faceLeftOf(cage, 0, 1)));
    s.manager.replayAll();
    ASSERT_EQ(cage.n_faces(), 9u);
    const int cornerOnly = faceLeftOf(cage, 2, 1);
    ASSERT_GE(cornerOnly, 0);
    // A step undone, so that there is something to redo.
    s.manager.addRecord(makeRecord(CageOperationRecord::Smooth, 0, 1, 0, 0, 0, 0, 0));
    s.manager.replayAll();
    s.manager.undo();
    ASSERT_EQ(s.manager.redoList.size(), 1);

    s.manager.setOperation(4);
    auto op = std::dynamic_pointer_cast<OperationDelete>(
        s.node->findEventHandler("CageModelingOperationBase"));
    ASSERT_TRUE(op);
    const QStringList before = s.written();
    const ElementPick refused[] = {
        {1, cornerOnly},  // would join two holes at a corner
        {2, 0},  // an edge: only faces are deleted
        {4, 0},  // a vertex
        {1, static_cast<int>(cage.n_faces())},  // a face that is not there
        {0, -1},  // empty space
    };
    for (const ElementPick& pick : refused) {
        SCOPED_TRACE(testing::Message() << pick.type << " " << pick.index);
        op->pressedPick = pick;
        op->operationStart(0, 0);
        EXPECT_EQ(s.written(), before);
        EXPECT_EQ(s.manager.redoList.size(), 1);
        EXPECT_EQ(cage.n_faces(), 9u);
    }
    // The step undone before is still there to redo.
    s.manager.redo();
    EXPECT_EQ(s.manager.historySize(), 3);
}
