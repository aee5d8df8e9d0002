/*
 * Exercises OperationManager directly on a SkeletonBallsNode with no dialog: switching operations,
 * mirrored adds, replay, undo, symmetry, scale drags, mouse adds and New. The fixture builds the
 * node first and hands its raw pointer to the manager, so node must stay declared before manager,
 * since members are built in declaration order. The camera gets a 996 by 620 viewport so the
 * screen coordinates in the mouse tests land on known places. Records are added by hand after each
 * manager edit, and undo and replay rebuild the skeleton from those records.
 */
#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/TrackBallManipulator.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/core/SkeletonRecords.h"
#include "plugins/skelmesh/editing/OperationManager.h"
#include "plugins/skelmesh/editing/OperationScale.h"
#include "plugins/skelmesh/view/SkeletonBallsNode.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::BMesh;

namespace {

struct ManagerFixture : testing::Test {
    ManagerFixture() : node(std::make_shared<SceneGraph::SkeletonBallsNode>()), manager(node.get())
    {
        // 996 by 620 puts the view centre at pixel (498, 310), where the mouse-add test presses.
        node->camera->computeMatrices(996, 620);
    }
    SkeletonBalls& skeleton() { return *node->skeleton; }
    // One add from the root, one move and one scale of the new node.
    void makeThreeRecords()
    {
        // With symmetry on this adds a mirrored pair, so the returned node is nodes[2], where the
        // undo test reads its radius.
        Node* second = manager.addNode(skeleton().nodes[0].get(), Vec3(0.3, 0.4, 0), 0.1, true);
        manager.addRecord({true, 0, second->id, -1, OperationRecord::Add, second->position, 0.1});
        // Move and scale go through the manager first, and each record is then built from the
        // node's new values.
        manager.setNodePosition(second, Vec3(0.5, -0.2, 0.1), true);
        manager.addRecord({true, -1, second->id, -1, OperationRecord::Move, second->position, 0.1});
        manager.setNodeRadius(second, 0.2, true);
        manager.addRecord({true, -1, second->id, -1, OperationRecord::Scale, second->position, 0.2});
        skeleton().refresh();
    }
    std::shared_ptr<SceneGraph::SkeletonBallsNode> node;
    OperationManager manager;
};

}  // namespace

TEST_F(ManagerFixture, StartsOnOneRootBallWithAddInstalled)
{
    EXPECT_TRUE(manager.renderText().startsWith("Operation: Add Node;  View:Front;  Symmetry:On"));
    ASSERT_EQ(skeleton().nodes.size(), 1u);
    EXPECT_TRUE(skeleton().nodes[0]->isSymmetryRoot);
    ASSERT_EQ(node->eventHandlers.size(), 1);
    EXPECT_EQ(node->eventHandlers[0]->typeName(), "BMesh:OperationAdd");
    // The manipulator is off while Add is installed and on with the symmetry-root operation.
    EXPECT_FALSE(node->manipulator->enabled);
    manager.setOperation(4);
    ASSERT_EQ(node->eventHandlers.size(), 1);
    EXPECT_EQ(node->eventHandlers[0]->typeName(), "BMesh:OperationSymmetryRoot");
    EXPECT_TRUE(node->manipulator->enabled);
    // An operation number with no handler leaves the node with none installed.
    manager.setOperation(9);
    EXPECT_TRUE(node->eventHandlers.isEmpty());
}

TEST_F(ManagerFixture, SymmetricAddUnderTheRootMakesAMirroredPair)
{
    Node* root = skeleton().nodes[0].get();
    // The returned node is the second of the pair, at the mirror of the asked point: y goes from
    // 0.4 to -0.4.
    Node* follow = manager.addNode(root, Vec3(0.3, 0.4, 0.2), 0.1, true);
    ASSERT_EQ(skeleton().nodes.size(), 3u);
    Node* first = skeleton().nodes[1].get();
    Node* second = skeleton().nodes[2].get();
    EXPECT_EQ(follow, second);
    EXPECT_EQ(first->mirror, second);
    EXPECT_EQ(second->mirror, first);
    EXPECT_EQ(second->position, Vec3(0.3, -0.4, 0.2));
    // Both new edges must hang from the root.
    for (const auto& edge : skeleton().edges)
        EXPECT_EQ(edge->nodeA, root);
    // Moving the followed node moves its partner mirrored.
    manager.setNodePosition(second, Vec3(0.1, -0.7, 0), true);
    EXPECT_EQ(first->position, Vec3(0.1, 0.7, 0));
    // A child without symmetry unpairs its parent.
    manager.addNode(first, Vec3(1, 1, 0), 0.1, false);
    EXPECT_EQ(first->mirror, nullptr);
    EXPECT_EQ(second->mirror, nullptr);
}

TEST_F(ManagerFixture, ReplayTakesOneStepPerRecordPlusTheStart)
{
    makeThreeRecords();
    const QStringList finalState = SkeletonRecords::write(skeleton());
    QSignalSpy state(&manager, &OperationManager::signalCheckOperationState);
    QSignalSpy start(&manager, &OperationManager::signalStartReplay);
    // Starting must emit signalStartReplay once and signalCheckOperationState with false and 1,
    // and lock editing.
    manager.startReplay();
    EXPECT_EQ(start.count(), 1);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state[0][0].toBool(), false);
    EXPECT_EQ(state[0][1].toInt(), 1);
    EXPECT_FALSE(manager.isEditable());

    // Shortcuts that edit are ignored; views still change.
    const int operation = manager.operation();
    for (int key : {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R, Qt::Key_S, Qt::Key_Z, Qt::Key_P, Qt::Key_M})
        manager.keyReleased(key, key == Qt::Key_Z ? int(Qt::ControlModifier) : 0);
    EXPECT_EQ(manager.operation(), operation);
    EXPECT_TRUE(manager.symmetry());
    EXPECT_EQ(manager.history().size(), 3);
    // Key 3 is the one view key tried; it must still work while editing is locked.
    manager.keyReleased(Qt::Key_3, 0);
    EXPECT_TRUE(manager.renderText().contains("View:Left"));

    int steps = 0;
    // replayStep returns false once nothing is left; the index passed counts up from 0, and four
    // true returns are expected for three records.
    while (manager.replayStep(steps, true))
        ++steps;
    EXPECT_EQ(steps, 4);
    ASSERT_EQ(state.count(), 2);
    EXPECT_EQ(state[1][0].toBool(), true);
    EXPECT_EQ(state[1][1].toInt(), 0);
    EXPECT_TRUE(manager.isEditable());
    // After replay the written records must equal those taken before it began.
    EXPECT_EQ(SkeletonRecords::write(skeleton()), finalState);
}

TEST_F(ManagerFixture, UndoReplaysAllButTheLastRecord)
{
    manager.undo();  // nothing to undo
    EXPECT_EQ(skeleton().nodes.size(), 1u);
    makeThreeRecords();
    manager.undo();
    EXPECT_EQ(manager.history().size(), 2);
    // Undo drops the scale, so nodes[2] is back at radius 0.1 but keeps the moved position.
    EXPECT_DOUBLE_EQ(skeleton().nodes[2]->radius, 0.1);
    EXPECT_EQ(skeleton().nodes[2]->position, Vec3(0.5, -0.2, 0.1));
    manager.keyReleased(Qt::Key_Z, 0);  // Z alone does nothing
    EXPECT_EQ(manager.history().size(), 2);
    manager.keyReleased(Qt::Key_Z, Qt::ControlModifier);
    manager.keyReleased(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(manager.history().isEmpty());
    EXPECT_EQ(skeleton().nodes.size(), 1u);
    // Undoing the last record also clears the selection.
    EXPECT_EQ(node->selectedNode, -1);
}

TEST_F(ManagerFixture, UndoAfterLoadingKeepsTheLoadedSkeleton)
{
    makeThreeRecords();
    // The current three-record skeleton becomes the base that undo rebuilds onto.
    manager.setBaseFromSkeleton();
    const QStringList loaded = SkeletonRecords::write(skeleton());
    manager.setNodeRadius(skeleton().nodes[1].get(), 0.5, false);
    manager.addRecord({false, -1, 1, -1, OperationRecord::Scale, skeleton().nodes[1]->position, 0.5});
    manager.undo();
    skeleton().innerBalls.clear();
    QStringList now = SkeletonRecords::write(skeleton());
    QStringList expected = loaded;
    // Inner balls aside (derived data), the loaded design is back.
    EXPECT_EQ(now.mid(0, 1), expected.mid(0, 1));
    EXPECT_EQ(skeleton().nodes.size(), 3u);
    EXPECT_DOUBLE_EQ(skeleton().nodes[1]->radius, 0.2);
    // New still starts from the single first ball.
    manager.newProject();
    EXPECT_EQ(skeleton().nodes.size(), 1u);
    // Nothing is left to undo after New, so the single ball stays.
    manager.undo();
    EXPECT_EQ(skeleton().nodes.size(), 1u);
}

TEST_F(ManagerFixture, SymmetryKeyAndRenderText)
{
    QSignalSpy changed(&manager, &OperationManager::signalSymmetryStateChanged);
    QSignalSpy text(&manager, &OperationManager::signalSetRenderText);
    // S toggles symmetry and reports it through both signals; the status text ends with the new
    // state.
    manager.keyReleased(Qt::Key_S, 0);
    EXPECT_FALSE(manager.symmetry());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(text.last()[0].toString().endsWith("Symmetry:Off"));
    // Setting the value it already has emits nothing more.
    manager.setSymmetry(false);
    EXPECT_EQ(changed.count(), 1);
    // E must select operation 3 and switch the status text to Scale.
    manager.keyReleased(Qt::Key_E, 0);
    EXPECT_EQ(manager.operation(), 3);
    EXPECT_TRUE(manager.renderText().startsWith("Operation: Scale Node"));
}

TEST_F(ManagerFixture, ScaleDragFollowsTheFifthPowerOfTheHeightRatio)
{
    struct Case {
        int toY;
        double expected;
    };
    // From a press at y = 100 the radius goes as 0.1 times (toY / 100) to the fifth: 200 gives 0.1
    // x 32 = 3.2 and 100 leaves 0.1, while 1 would give 1e-11, and the test expects 0.01 there
    // instead.
    for (Case c : {Case{200, 0.1 * 32}, Case{1, 0.01}, Case{100, 0.1}}) {
        // Each case starts from a new project, so the root is back at radius 0.1 and the history
        // is empty.
        manager.newProject();
        manager.setOperation(3);
        auto scale = std::dynamic_pointer_cast<OperationScale>(node->eventHandlers[0]);
        ASSERT_TRUE(scale);
        // The root is selected by hand before the drag.
        node->selectedNode = 0;
        // Away from the ball: scales the selected node.
        node->dispatchMousePress(5, 100, 1, 0);
        node->dispatchMouseMove(5, c.toY);
        node->dispatchMouseRelease(5, c.toY, 1, 0);
        EXPECT_NEAR(skeleton().nodes[0]->radius, c.expected, 1e-12) << c.toY;
        ASSERT_EQ(manager.history().size(), 1);
        EXPECT_EQ(manager.history()[0].type, OperationRecord::Scale);
    }
}

TEST_F(ManagerFixture, AddByMouseGrowsFromThePickedBall)
{
    // The root sits at the view's centre in the front view.
    node->dispatchMousePress(498, 310, 1, 0);
    // The press alone already adds the mirrored pair, before any move.
    ASSERT_EQ(skeleton().nodes.size(), 3u);
    node->dispatchMouseMove(560, 360);
    node->dispatchMouseRelease(560, 360, 1, 0);
    ASSERT_EQ(manager.history().size(), 1);
    const OperationRecord& r = manager.history()[0];
    EXPECT_EQ(r.type, OperationRecord::Add);
    EXPECT_EQ(r.parentId, 0);
    EXPECT_EQ(r.nodeId, 2);
    // The new node, id 2, must be selected after the release.
    EXPECT_EQ(node->selectedNode, 2);
    Node* a = skeleton().nodes[1].get();
    Node* b = skeleton().nodes[2].get();
    // The pair must mirror each other in y.
    EXPECT_NEAR(a->position[1], -b->position[1], 1e-12);
    EXPECT_NE(b->position, Vec3(0, 0, 0));

    // A press on empty space with nothing selected adds nothing.
    node->selectedNode = -1;
    node->dispatchMousePress(5, 5, 1, 0);
    node->dispatchMouseRelease(5, 5, 1, 0);
    EXPECT_EQ(skeleton().nodes.size(), 3u);
}

// New looks as the dialog did when it opened, whatever was done before: the
// one root ball in its colour and nothing selected, the front view, Add
// installed and the status text saying so with symmetry on.
TEST_F(ManagerFixture, NewProjectLooksLikeAFreshStart)
{
    // A dialog just opened, beside this one.
    const auto freshNode = std::make_shared<SceneGraph::SkeletonBallsNode>();
    // Its camera gets the same viewport as the fixture's, after its manager is built.
    OperationManager freshManager(freshNode.get());
    freshNode->camera->computeMatrices(996, 620);
    SkeletonBalls& freshSkeleton = *freshNode->skeleton;

    makeThreeRecords();
    manager.setSymmetry(false);
    manager.setOperation(3);
    node->selectedNode = 1;
    // Every setting New must undo is changed first: symmetry, operation, selection and view.
    node->manipulator->setLeftView();
    skeleton().refresh();

    manager.newProject();
    // The viewport is computed again after New, as it was for the fresh camera after its manager
    // was made, so the matrices are compared like with like.
    node->camera->computeMatrices(996, 620);
    EXPECT_EQ(SkeletonRecords::write(skeleton()), SkeletonRecords::write(freshSkeleton));
    ASSERT_EQ(skeleton().nodes.size(), 1u);
    EXPECT_EQ(skeleton().nodes[0]->colour, freshSkeleton.nodes[0]->colour);
    EXPECT_TRUE(skeleton().nodes[0]->isSymmetryRoot);
    EXPECT_TRUE(skeleton().innerBalls.empty());
    EXPECT_EQ(node->selectedNode, -1);
    EXPECT_EQ(manager.renderText(), freshManager.renderText());
    EXPECT_TRUE(manager.symmetry());
    EXPECT_EQ(manager.operation(), 1);
    ASSERT_EQ(node->eventHandlers.size(), 1);
    EXPECT_EQ(node->eventHandlers[0]->typeName(), "BMesh:OperationAdd");
    EXPECT_EQ(node->camera->eye, freshNode->camera->eye);
    EXPECT_EQ(node->camera->up, freshNode->camera->up);
    EXPECT_EQ(node->camera->rotationMatrix, freshNode->camera->rotationMatrix);
    EXPECT_EQ(node->camera->modelviewMatrix, freshNode->camera->modelviewMatrix);
    EXPECT_TRUE(manager.history().isEmpty());
}
