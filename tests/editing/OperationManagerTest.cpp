// The operation manager without pointer input: the undo and redo lists and
// their signals, clearing the document, the selection analysis, the group
// operations, copies and mirrors through undo and redo, colour and removal.

#include "EditingFixture.h"

#include "app/editing/CopyModelsInfo.h"
#include "app/editing/GroupModelsInfo.h"
#include "app/model/ParserTvm.h"
#include "app/model/Parsers.h"

#include "support/TestPaths.h"

#include <QFileInfo>

using namespace editing_test;

namespace {

// A record that answers as told and counts the calls.
class ScriptedRecord : public OperationInfo {
public:
    // The two flags fix what undo and redo report; the manager's handling of a false answer is
    // what the tests below check.
    ScriptedRecord(ModelScene* scene, bool undoResult, bool redoResult)
        : OperationInfo(scene), undoResult(undoResult), redoResult(redoResult)
    {
    }
    bool redo() override
    {
        // The count goes up before the answer is returned, so a refused call is still seen as
        // made.
        ++redos;
        return redoResult;
    }
    bool undo() override
    {
        ++undos;
        return undoResult;
    }
    bool undoResult;
    bool redoResult;
    int redos = 0;
    int undos = 0;
};

}  // namespace

// The manager is the static instance and the scene's manager, hands its groups list and a pick id
// supplier to the project reader, and takes all of it back when destroyed.
TEST_F(EditingTest, ManagerRegistersItselfAndTheProjectReaderHooks)
{
    EXPECT_EQ(OperationManager::instance, manager.get());
    EXPECT_EQ(OperationManager::of(scene.get()), manager.get());
    EXPECT_STREQ(manager->name(), "Tarvo:OperationManager");
    ParserTvm* tvm = nullptr;
    // The loop keeps the last ParserTvm in the scene's parser list.
    for (Parser* p : scene->parsers->parserList())
        if (auto* t = qobject_cast<ParserTvm*>(p))
            tvm = t;
    ASSERT_NE(tvm, nullptr);
    EXPECT_EQ(tvm->groups, &manager->groups);
    ASSERT_TRUE(static_cast<bool>(tvm->takePickId));
    // takePickId returns the scene's current counter and advances it by one: a counter of 7 gives
    // 7 and leaves 8.
    const int before = scene->idCounter;
    EXPECT_EQ(tvm->takePickId(), before);
    EXPECT_EQ(scene->idCounter, before + 1);

    // Both the test's and the scene's references are dropped before the checks that the editor,
    // the reader's groups hook and the static instance are cleared.
    manager.reset();
    scene->operationManager.reset();
    EXPECT_EQ(scene->editor, nullptr);
    EXPECT_EQ(tvm->groups, nullptr);
    EXPECT_EQ(OperationManager::instance, nullptr);
}

// With both lists empty, undo and redo each emit only button(false), with no undoable or redoable
// signal.
TEST_F(EditingTest, FreshManagerUndoAndRedoOnlyAnnounceTheButton)
{
    manager->undo();
    manager->redo();
    EXPECT_EQ(events->log, QStringList({"button(false)", "button(false)"}));
}

// Two moves leave two records; one undo emits the button, redo, group and selection signals in
// this order.
TEST_F(EditingTest, UndoAndRedoMoveRecordsBetweenTheLists)
{
    Model3D* m = addCube();
    select({m});
    const Vec3 start = m->translation;
    manager->slotTransformerMove({m}, Vec3(1, 0, 0));
    manager->slotTransformerMove({m}, Vec3(0, 2, 0));
    EXPECT_EQ(manager->undoList.size(), 2);
    events->clear();

    manager->undo();
    EXPECT_EQ(events->log, QStringList({"button(false)", "redoable(true)", "ungroup(false)",
                                        "group(false)", "selected(false)"}));
    EXPECT_FALSE(m->isSelected());  // undo deselects
    EXPECT_EQ(manager->redoList.size(), 1);
    // The weak pointer watches the undone record without keeping it alive, so its expiry below
    // shows the clearing of the redo list destroyed it.
    std::weak_ptr<OperationInfo> undone = manager->redoList.last();

    // A new operation clears the redo list and destroys the undone record.
    events->clear();
    manager->slotTransformerMove({m}, Vec3(0, 0, 3));
    EXPECT_TRUE(undone.expired());
    EXPECT_TRUE(manager->redoList.isEmpty());
    EXPECT_EQ(events->log, QStringList({"undoable(true)", "redoable(false)"}));
    // The (0, 2, 0) move was undone and then dropped, so only (1, 0, 0) and (0, 0, 3) remain:
    // start + (1, 0, 3).
    EXPECT_EQ(m->translation, start + Vec3(1, 0, 3));

    // Two undos take back both remaining moves; two redos then reapply them in order.
    manager->undo();
    manager->undo();
    EXPECT_TRUE(events->has("undoable(false)"));
    EXPECT_EQ(m->translation, start);
    manager->redo();
    manager->redo();
    EXPECT_TRUE(events->has("redoable(false)"));
    EXPECT_EQ(m->translation, start + Vec3(1, 0, 3));
}

// A record whose undo returns false is dropped instead of going to the redo list.
TEST_F(EditingTest, RecordsThatRefuseAreDropped)
{
    auto refusesUndo = std::make_shared<ScriptedRecord>(scene.get(), false, true);
    // A false second argument adds the record without calling its redo, as the count of 0 below
    // confirms.
    manager->pushRecord(refusesUndo, false);
    std::weak_ptr<OperationInfo> watch = refusesUndo;
    // The local reference is dropped so the manager holds the only one; expiry after the refused
    // undo shows the manager let it go.
    refusesUndo.reset();
    events->clear();
    manager->undo();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_TRUE(manager->redoList.isEmpty());
    EXPECT_EQ(events->log, QStringList({"button(false)", "undoable(false)"}));

    // This record undoes fine and so reaches the redo list; its redo is called once, refuses, and
    // the record is then in neither list.
    auto refusesRedo = std::make_shared<ScriptedRecord>(scene.get(), true, false);
    manager->pushRecord(refusesRedo, false);
    EXPECT_EQ(refusesRedo->redos, 0);  // pushed without applying
    manager->undo();
    ASSERT_EQ(manager->redoList.size(), 1);
    events->clear();
    manager->redo();
    EXPECT_EQ(refusesRedo->redos, 1);
    EXPECT_TRUE(manager->redoList.isEmpty());
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_EQ(events->log, QStringList({"button(false)", "redoable(false)"}));
}

// The colour goes only to the selected model; the second call with true makes a a hole, and two
// undos take back the hole and then the colour.
TEST_F(EditingTest, ColourChangeIsUndoableAndEnablesUndo)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    select({a});
    const Vec4 old = a->getColor();
    manager->slotColorChanged(Vec4(0, 0, 1, 1), false);
    EXPECT_EQ(a->getColor(), Vec4(0, 0, 1, 1));
    EXPECT_EQ(b->getColor(), old);
    EXPECT_EQ(events->log, QStringList({"undoable(true)", "redoable(false)"}));
    manager->slotColorChanged(Vec4(), true);
    EXPECT_TRUE(a->isHole());
    manager->undo();
    manager->undo();
    EXPECT_FALSE(a->isHole());
    EXPECT_EQ(a->getColor(), old);

    // The scene's colour slot goes the same way.
    select({b});
    // A QColor of (255, 0, 0, 255) becomes Vec4(1, 0, 0, 1): channels are scaled to the range 0 to
    // 1.
    scene->slotChangeObjectColor(QColor(255, 0, 0, 255));
    EXPECT_EQ(b->getColor(), Vec4(1, 0, 0, 1));
    manager->undo();
    EXPECT_EQ(b->getColor(), old);
}

// Deleting a and c hides them and takes a out of group g, while the unselected b stays; the first
// five signals are the group and selection updates, then undoable and redoable.
TEST_F(EditingTest, DeleteKeyRemovesTheSelectionUndoably)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* c = addCube(60);
    ModelGroupTree* g = makeGroup({a, b});
    select({a, c});
    events->clear();
    key(Qt::Key_Delete);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_TRUE(manager->selection.isEmpty());
    EXPECT_EQ(events->log.mid(0, 5), QStringList({"ungroup(false)", "group(false)",
                                                  "selected(false)", "undoable(true)",
                                                  "redoable(false)"}));
    ASSERT_EQ(manager->undoList.size(), 1);

    // Undo brings back both visibility and a's place in g; redo hides a again.
    manager->undo();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(a->getGroup(), g);
    manager->redo();
    EXPECT_FALSE(a->isVisible());

    // Delete with a modifier does nothing; with nothing selected it still
    // records an (empty) removal.
    manager->undo();
    select({});
    // Ctrl+Delete is ignored, while a plain Delete with an empty selection still pushes one record
    // and hides nothing.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(manager->undoList.isEmpty());
    key(Qt::Key_Delete);
    EXPECT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(visibleCount(), 3);
}

// A second cube that is never selected checks that a nudge moves only the selection.
TEST_F(EditingTest, ArrowKeysNudgeTheSelectionAsRecordedMoves)
{
    Model3D* m = addCube();
    Model3D* other = addCube(40);
    select({m});
    const Vec3 start = m->translation;
    const Vec3 otherStart = other->translation;

    struct Case {
        int key;
        int modifiers;
        Vec3 expected;  // in steps
    };
    // Arrows move in X and Y, Ctrl+Up and Ctrl+Down move in Z, the keypad modifier acts as no
    // modifier, and Ctrl+Left and Shift+Up neither move nor record.
    const Case cases[] = {
        {Qt::Key_Up, 0, Vec3(0, 1, 0)},
        {Qt::Key_Down, 0, Vec3(0, -1, 0)},
        {Qt::Key_Right, 0, Vec3(1, 0, 0)},
        {Qt::Key_Left, 0, Vec3(-1, 0, 0)},
        {Qt::Key_Up, Qt::ControlModifier, Vec3(0, 0, 1)},
        {Qt::Key_Down, Qt::ControlModifier, Vec3(0, 0, -1)},
        {Qt::Key_Up, Qt::KeypadModifier, Vec3(0, 1, 0)},
        {Qt::Key_Left, Qt::ControlModifier, Vec3()},
        {Qt::Key_Up, Qt::ShiftModifier, Vec3()},
    };
    // With snapping off and a step of 0 each press moves 0.5; with snapping on and a step of 2 it
    // moves 2, so Ctrl+Up then adds (0, 0, 2).
    for (const double step : {0.0, 2.0}) {
        manager->setAdsorbEnabled(step > 0);
        manager->setAdsorbStep(step);
        const double s = step > 0 ? step : 0.5;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifiers
                                            << " step " << s);
            const int records = manager->undoList.size();
            const Vec3 before = m->translation;
            key(c.key, c.modifiers);
            EXPECT_EQ(m->translation, before + c.expected * s);
            EXPECT_EQ(manager->undoList.size(), records + (c.expected == Vec3() ? 0 : 1));
            // freeMoveMode is 1 after every key in the table, including those that do not move.
            EXPECT_EQ(manager->freeMoveMode, 1);
        }
    }
    EXPECT_EQ(other->translation, otherStart);
    // Undoing every record returns m to its start, which shows that each nudge was recorded in
    // full.
    while (!manager->undoList.isEmpty())
        manager->undo();
    EXPECT_EQ(m->translation, start);

    // Nothing selected: no record.
    select({});
    // With nothing selected an arrow key makes no record.
    key(Qt::Key_Up);
    EXPECT_TRUE(manager->undoList.isEmpty());
}

// Ctrl+A selects all models, gives a non-empty bounding box and emits selected(true) and pressed.
TEST_F(EditingTest, ControlASelectsEveryModelAndShowsIt)
{
    addCube();
    addCube(30);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(scene->getModels(true).size(), 2);
    EXPECT_EQ(manager->selection, scene->getModels(true));
    EXPECT_FALSE(manager->boundingBox.empty);
    EXPECT_TRUE(events->has("selected(true)"));
    EXPECT_TRUE(events->has("pressed"));
}

// The pick-excluded cube survives the clearing but loses its group; kept is removed by the
// clearing itself and deleted with the model that was removed earlier.
TEST_F(EditingTest, ClearMemoryDeletesInvisibleModelsAndEveryNode)
{
    Model3D* kept = addCube();
    Model3D* removed = addCube(30);
    Model3D* excluded = addCube(60);
    excluded->setPickExcluded(true);  // visible, out of picking: survives
    ModelGroupTree* g = makeGroup({kept, excluded});
    Q_UNUSED(g);
    select({removed});
    manager->remove();

    QPointer<Model3D> pKept = kept;
    QPointer<Model3D> pRemoved = removed;
    QPointer<Model3D> pExcluded = excluded;
    events->clear();
    // Ctrl+0 clears the document: models, group nodes, both lists and the selection.
    key(Qt::Key_0, Qt::ControlModifier);

    EXPECT_TRUE(pKept.isNull());     // removed by the clearing, then deleted
    EXPECT_TRUE(pRemoved.isNull());  // removed earlier
    ASSERT_FALSE(pExcluded.isNull());
    EXPECT_EQ(excluded->getGroup(), nullptr);
    EXPECT_TRUE(manager->groups.isEmpty());
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_TRUE(manager->redoList.isEmpty());
    EXPECT_TRUE(manager->selection.isEmpty());
    EXPECT_TRUE(manager->selectedGroups.isEmpty());
    ASSERT_GE(events->log.size(), 2);
    EXPECT_EQ(events->log.mid(events->log.size() - 3),
              QStringList({"undoable(false)", "redoable(false)", "pressed"}));

    // Both lists are empty after the clearing, so undo and redo leave getModels(false) empty.
    manager->undo();
    manager->redo();
    EXPECT_TRUE(scene->getModels(false).isEmpty());
}

// The hidden member of g is left out of the counts, so a and b alone select the whole group.
TEST_F(EditingTest, SelectionAnalysisCountsWholeAndPartlySelectedGroups)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* c = addCube(60);
    Model3D* hidden = addCube(90);
    ModelGroupTree* g = makeGroup({a, b, hidden});
    hidden->setVisible(false);

    select({a});
    // With only a selected from g, a is partly selected: ungrouping is offered and grouping is
    // not.
    manager->slotCheckGroupable(true);
    EXPECT_EQ(manager->partlySelectedModels, QList<Model3D*>{a});
    EXPECT_TRUE(manager->ungroupEnabled);
    EXPECT_FALSE(manager->groupEnabled);

    // The hidden member does not count: a and b select the whole group.
    select({a, b});
    manager->slotCheckGroupable(true);
    EXPECT_EQ(manager->selectedGroups, QList<ModelGroupTree*>{g});
    EXPECT_TRUE(manager->partlySelectedModels.isEmpty());
    EXPECT_FALSE(manager->groupEnabled);

    // c is outside any group, so a, b and c together allow both grouping and ungrouping.
    select({a, b, c});
    manager->slotCheckGroupable(true);
    EXPECT_EQ(manager->ungroupedSelection, QList<Model3D*>{c});
    EXPECT_TRUE(manager->groupEnabled);
    EXPECT_TRUE(manager->ungroupEnabled);
    events->clear();
    // false turns both off and emits ungroup(false) then group(false).
    manager->slotCheckGroupable(false);
    EXPECT_EQ(events->log, QStringList({"ungroup(false)", "group(false)"}));
    EXPECT_FALSE(manager->groupEnabled);
}

// top holds inner, with a, and side, with b; loose belongs to no group.
TEST_F(EditingTest, GroupSwitchClimbsTheTreeAndRootGroupModelsFollowRoots)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* loose = addCube(60);
    ModelGroupTree* top = makeGroup({});
    ModelGroupTree* inner = makeGroup({a}, top);
    ModelGroupTree* side = makeGroup({b}, top);
    Q_UNUSED(side);

    select({a});
    manager->selectedGroups.clear();
    // Starting from no selected group, each switch climbs one level from a's group and stops at
    // the root: inner, top, top.
    manager->groupSwitch();
    EXPECT_EQ(manager->selectedGroups, QList<ModelGroupTree*>{inner});
    manager->groupSwitch();
    EXPECT_EQ(manager->selectedGroups, QList<ModelGroupTree*>{top});
    manager->groupSwitch();
    EXPECT_EQ(manager->selectedGroups, QList<ModelGroupTree*>{top});

    QList<Model3D*> ungrouped{loose};
    EXPECT_EQ(manager->toRootGroupModels(ungrouped), ungrouped);
    QList<Model3D*> one{b};
    // b expands to every model under its root top, b first and then a; a model with no group stays
    // as it is.
    EXPECT_EQ(manager->toRootGroupModels(one), QList<Model3D*>({b, a}));

    manager->selection = {a, loose};
    // From a raw selection the update finds a's root group top and leaves loose as the ungrouped
    // selection.
    manager->updateSelectedGroupAndModel();
    EXPECT_EQ(manager->selectedGroups, QList<ModelGroupTree*>{top});
    EXPECT_EQ(manager->ungroupedSelection, QList<Model3D*>{loose});
}

// Grouping a and b makes one node and a record of type 5; regrouping them with c puts g under a
// new top that also holds c directly.
TEST_F(EditingTest, GroupAndUngroupOperationsRecordAndUndo)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* c = addCube(60);
    select({a, b});
    manager->slotCheckGroupable(true);
    manager->slotGroupModels();
    ASSERT_EQ(manager->groups.size(), 1);
    ModelGroupTree* g = manager->groups.first();
    EXPECT_EQ(a->getGroup(), g);
    EXPECT_EQ(manager->undoList.last()->type(), 5);
    EXPECT_TRUE(manager->ungroupEnabled);
    EXPECT_FALSE(manager->groupEnabled);

    // Group the group with c: a two-level tree.
    select({a, b, c});
    manager->slotCheckGroupable(true);
    manager->slotGroupModels();
    ASSERT_EQ(manager->groups.size(), 2);
    ModelGroupTree* top = manager->groups.last();
    EXPECT_EQ(g->parent, top);
    EXPECT_EQ(c->getGroup(), top);

    // Nothing to group: no record, no node.
    select({});
    manager->slotCheckGroupable(true);
    const int records = manager->undoList.size();
    manager->slotGroupModels();
    EXPECT_EQ(manager->undoList.size(), records);
    EXPECT_EQ(manager->groups.size(), 2);

    // Ungroup one level, undo, redo.
    select({a, b, c});
    manager->slotCheckGroupable(true);
    // Ungrouping removes one level, a record of type 10: g loses its parent and c leaves top; undo
    // and redo toggle that level.
    manager->slotUnGroupModels();
    EXPECT_EQ(manager->undoList.last()->type(), 10);
    EXPECT_EQ(g->parent, nullptr);
    EXPECT_EQ(c->getGroup(), nullptr);
    manager->undo();
    EXPECT_EQ(g->parent, top);
    EXPECT_EQ(c->getGroup(), top);
    manager->redo();
    EXPECT_EQ(g->parent, nullptr);

    // Undo both groupings.
    manager->undo();
    manager->undo();
    manager->undo();
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(c->getGroup(), nullptr);
    EXPECT_TRUE(g->removed);
    EXPECT_EQ(manager->groups.size(), 2);  // nodes stay until the clearing
}

// The groups chain l3 over l2 over l1, with a and b in l1.
TEST_F(EditingTest, TotalUngroupLeavesOneRecordPerLevel)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    ModelGroupTree* l1 = makeGroup({a, b});
    ModelGroupTree* l2 = makeGroup({});
    l2->addChild(l1);
    ModelGroupTree* l3 = makeGroup({});
    l3->addChild(l2);
    select({a, b});
    manager->slotCheckGroupable(true);
    // Total ungroup pushes one record for each of the three levels.
    manager->slotTotalUngroup();
    EXPECT_EQ(manager->undoList.size(), 3);
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(b->getGroup(), nullptr);
    EXPECT_FALSE(manager->ungroupEnabled);
    // One undo restores only l1, with no parent; two more rebuild the chain up to l3.
    manager->undo();
    EXPECT_EQ(a->getGroup(), l1);
    EXPECT_EQ(l1->parent, nullptr);
    manager->undo();
    manager->undo();
    EXPECT_EQ(a->rootGroup(), l3);
}

// Copy, move the copies, undo, undo, redo, redo: the copies come and go as
// the same objects, and the clearing at the end frees everything once.
TEST_F(EditingTest, CopyMoveUndoUndoRedoRedo)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    makeGroup({a, b});
    select({a, b});
    // Two models get four copies at an offset of 50 in Y; the record keeps them so undo and redo
    // reuse the same objects.
    manager->copySelection(Vec3(0, 50, 0), Vec3i(1, 3, 1));
    auto* record = dynamic_cast<CopyModelsInfo*>(manager->undoList.last().get());
    ASSERT_NE(record, nullptr);
    const QList<Model3D*> copies = record->copies;
    ASSERT_EQ(copies.size(), 4);
    EXPECT_TRUE(scene->getModels(true).isEmpty());  // the copy deselects

    // Move the copies with the keyboard.
    select(copies);
    key(Qt::Key_Right);
    std::vector<Vec3> moved;
    for (Model3D* c : copies)
        moved.push_back(c->translation);

    // Undoing the copy hides the four copies and takes them out of picking, leaving the 2
    // originals; redo shows all 6.
    manager->undo();  // the move
    manager->undo();  // the copy
    EXPECT_EQ(visibleCount(), 2);
    for (Model3D* c : copies)
        EXPECT_TRUE(c->isPickExcluded());
    manager->redo();
    EXPECT_EQ(visibleCount(), 6);
    manager->redo();
    for (int i = 0; i < copies.size(); ++i)
        EXPECT_EQ(copies[i]->translation, moved[i]);

    // And again through a new operation that drops the redo list while the
    // copies are hidden.
    manager->undo();
    manager->undo();
    select({a});
    key(Qt::Key_Up);
    EXPECT_TRUE(manager->redoList.isEmpty());
    EXPECT_EQ(visibleCount(), 2);

    QList<QPointer<Model3D>> watch;
    for (Model3D* c : copies)
        watch << c;
    manager->clearMemory();
    for (const auto& p : watch)
        EXPECT_TRUE(p.isNull());
}

TEST_F(EditingTest, MirrorMoveUndoUndoRedoRedo)
{
    Model3D* a = addCube(20);
    select({a});
    // Mirroring across the YZ plane makes a new model r and selects it in place of a.
    manager->mirrorSelection(QStringLiteral("YZ"), 0.0);
    const QList<Model3D*> mirrors = scene->getModels(true);
    ASSERT_EQ(mirrors.size(), 1);  // the mirror, selected
    Model3D* r = mirrors.first();
    EXPECT_NE(r, a);
    EXPECT_FALSE(a->isSelected());

    // Ctrl+Up moves r in Z; two undos take back the move and the mirror, and two redos bring r
    // back at its moved place.
    key(Qt::Key_Up, Qt::ControlModifier);
    const Vec3 moved = r->translation;
    manager->undo();
    manager->undo();
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(visibleCount(), 1);
    manager->redo();
    manager->redo();
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->translation, moved);

    // An empty plane name makes no record.
    const int records = manager->undoList.size();
    // An empty plane name makes no record.
    manager->mirrorSelection(QString(), 0.0);
    EXPECT_EQ(manager->undoList.size(), records);
}

TEST_F(EditingTest, LayDownAndTransformSlots)
{
    Model3D* m = addCube();
    select({m});
    // After the rise of 5, laying down records a move of (0, 0, -5) that puts the bottom back at z
    // = 0.
    manager->slotTransformerMove({m}, Vec3(0, 0, 5));
    manager->slotMoveLayDown();
    EXPECT_NEAR(m->boundingBox().min.raw(2), 0.0, 1e-9);
    auto* move = dynamic_cast<TransformerInfo*>(manager->undoList.last().get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->moveVector, Vec3(0, 0, -5));

    // Scaling by 2 about the origin doubles the height from 20 to 40; a rotation by angle 0 still
    // records, making 4 records.
    manager->slotTransformerScale({m}, Vec3(0, 0, 0), Vec3(2, 2, 2));
    EXPECT_NEAR(m->boundingBox().max.raw(2) - m->boundingBox().min.raw(2), 40.0, 1e-9);
    manager->slotTransformerRotate({m}, Vec3(0, 0, 0), Vec3(0, 0, 1), 0.0);
    EXPECT_EQ(manager->undoList.size(), 4);
    // A move with an empty model list records nothing.
    manager->slotTransformerMove({}, Vec3(1, 0, 0));
    EXPECT_EQ(manager->undoList.size(), 4);
    // The two undos take back the rotation and the scale, so the height is 20 again.
    manager->undo();
    manager->undo();
    EXPECT_NEAR(m->boundingBox().max.raw(2) - m->boundingBox().min.raw(2), 20.0, 1e-9);

    // The live preview changes without a record.
    manager->applyMove({m}, Vec3(3, 0, 0));
    EXPECT_EQ(manager->undoList.size(), 2);
}

// The last constructor argument sets each fake element's kind: 2 for the handle, 1 for the free
// move element.
TEST_F(EditingTest, HandlesFollowTheSelectionBox)
{
    auto handle = std::make_shared<FakeMoveElement>(scene.get(), manager.get(), 2);
    auto free = std::make_shared<FakeMoveElement>(scene.get(), manager.get(), 1);
    manager->elements = {handle, free};
    Model3D* a = addCube();
    Model3D* b = addCube(40, 10);
    // With no selection both elements stay hidden and the selection box is empty.
    manager->updateTransformerElements();
    EXPECT_FALSE(handle->isVisible());
    EXPECT_FALSE(free->isVisible());
    EXPECT_TRUE(manager->selectionBox().empty);

    select({a, b});
    // The box spans a at the origin and b at (40, 10): from (-10, -10, 0) to (50, 20, 20), with
    // its centre at the midpoint (20, 5, 10).
    const Vec3 centre = manager->selectionCenter();
    EXPECT_EQ(centre, Vec3(20, 5, 10));
    EXPECT_TRUE(handle->isVisible());
    EXPECT_EQ(handle->boxMin, Vec3(-10, -10, 0));
    EXPECT_EQ(handle->boxMax, Vec3(50, 20, 20));

    // Switching to mode 2 hides the handle element.
    manager->slotSwitchTransform(2);
    EXPECT_FALSE(handle->isVisible());
    EXPECT_TRUE(free->isVisible());  // the free move element keeps its state
}

TEST_F(EditingTest, SavingWritesTheChosenModels)
{
    addCube();
    Model3D* b = addCube(30);
    select({b});
    const QString dir = TestPaths::freshDir();
    // Mode 0 writes all.tvm and mode 1 writes one.stl with b selected; a missing folder makes the
    // save fail, and no save makes a record.
    EXPECT_TRUE(manager->slot_save_file(dir + "/all.tvm", 0));
    EXPECT_TRUE(manager->slot_save_file(dir + "/one.stl", 1));
    EXPECT_TRUE(QFileInfo(dir + "/all.tvm").size() > QFileInfo(dir + "/one.stl").size() / 2);
    EXPECT_FALSE(manager->slot_save_file(dir + "/missing/folder/x.tvm", 0));
    EXPECT_TRUE(manager->undoList.isEmpty());
}
