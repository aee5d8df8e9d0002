// Pointer and key interaction of the operation manager without OpenGL: the
// pick read is replaced by the model the test puts under the mouse; the
// rubber band projects vertices with the camera's headless frame.

#include "EditingFixture.h"

#include "app/editing/ModelImportInfo.h"
#include "app/editing/ModelImporter.h"
#include "support/TestPaths.h"

using namespace editing_test;

namespace {

// Qt's modifier flags as plain ints, the form the manager's press and release take; they combine
// with |, as Shift with Alt below.
constexpr int kShift = Qt::ShiftModifier;
constexpr int kControl = Qt::ControlModifier;
constexpr int kAlt = Qt::AltModifier;

}  // namespace

// --- clicks ---

TEST_F(EditingTest, PlainClickSelectsTheWholeRootGroup)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* c = addCube(60);
    Model3D* d = addCube(90);
    // The second group is made under top, so b's root group is top, which holds a and b (the
    // selectedGroups check below expects top alone); c is in no group, and d is selected before
    // the press.
    ModelGroupTree* top = makeGroup({a});
    makeGroup({b}, top);
    select({d});

    // The press below reads b as the model under the pointer; events are cleared so that the log
    // checks see only what this press and release emit.
    manager->underMouse = b;
    events->clear();
    // One press does four things: it records the pick point, replaces the selection (d drops out,
    // a joins through the group), notes the button and switches to ElementDrag so that the same
    // press can drag the selection.
    manager->mousePress(120, 80, Qt::LeftButton, 0);
    EXPECT_EQ(manager->lastPickX, 120);
    EXPECT_EQ(manager->lastPickY, 80);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(c->isSelected());
    EXPECT_FALSE(d->isSelected());
    EXPECT_EQ(manager->state, OperationManager::ElementDrag);  // drags the selection
    EXPECT_EQ(manager->selectedGroups, QList<ModelGroupTree*>{top});
    EXPECT_TRUE(events->has("ungroup(true)"));
    EXPECT_EQ(events->log.last(), QStringLiteral("pressed"));
    EXPECT_EQ(manager->button, int(Qt::LeftButton));
    // renderMode is 0 while the button is down and goes back to 1 on release, as the check after
    // the release shows.
    EXPECT_EQ(scene->renderMode, 0);

    manager->mouseRelease(120, 80, Qt::LeftButton, 0);
    EXPECT_EQ(manager->state, OperationManager::Idle);
    EXPECT_EQ(manager->button, 0);
    EXPECT_EQ(scene->renderMode, 1);
    EXPECT_TRUE(events->has("selected(true)"));
    // The free move always leaves a record, here a move by nothing.
    ASSERT_EQ(manager->undoList.size(), 1);
    // Type 3 is the kind of record the free move leaves; the command-line lay-down test below
    // expects the same kind.
    EXPECT_EQ(manager->undoList.last()->type(), 3);
}

TEST_F(EditingTest, ModifierClicksSelectByTheirRules)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* c = addCube(60);
    makeGroup({a, b});

    // Alt: the model alone, groups ignored.
    select({c});
    manager->underMouse = a;
    // underMouse stays a for every click in this test; only the modifiers change the outcome.
    click(10, 10, kAlt);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_FALSE(c->isSelected());

    // Shift on a selected member: the whole root group goes.
    select({a, b, c});
    click(10, 10, kShift);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(c->isSelected());
    // Shift again: it comes back, c stays.
    click(10, 10, kShift);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(c->isSelected());

    // Shift + Alt: the one model toggles.
    click(10, 10, kShift | kAlt);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
}

TEST_F(EditingTest, PressOnASelectedModelKeepsTheSelectionAndDragsIt)
{
    // The only element is a fake free move; its mode, controlHeld and presses fields show what the
    // manager passed to it.
    auto free = std::make_shared<FakeMoveElement>(scene.get(), manager.get(), 1);
    manager->elements = {free};
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    select({a, b});
    // freeMoveMode is handed to the element on the press, as the mode check after it shows.
    manager->freeMoveMode = 1;
    manager->underMouse = a;
    const Vec3 ta = a->translation;
    const Vec3 tb = b->translation;

    events->clear();
    // A press with Control on an already selected model keeps the whole selection, so b stays
    // selected and moves with a.
    manager->mousePress(100, 100, Qt::LeftButton, kControl);
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(manager->activeElement, free.get());
    EXPECT_EQ(free->mode, 1);
    EXPECT_TRUE(free->controlHeld);
    // The offset is the pointer's travel from the press at (100, 100) to (112, 104): 12 in x and 4
    // in y, whatever the steps between.
    manager->mouseMove(110, 104);
    manager->mouseMove(112, 104);
    EXPECT_EQ(a->translation, ta + Vec3(12, 4, 0));
    manager->mouseRelease(112, 104, Qt::LeftButton, kControl);
    EXPECT_FALSE(free->controlHeld);
    // The drag is pushed without a second redo; with Control held the
    // release then snaps the selection onto the nearest box plane as a
    // record of its own.
    ASSERT_EQ(manager->undoList.size(), 2);
    EXPECT_TRUE(events->has("undoable(true)"));
    // The first undo takes off only the Control snap, which leaves both models at the drag's
    // offset; the second undo takes off the drag for both at once.
    manager->undo();
    EXPECT_EQ(a->translation, ta + Vec3(12, 4, 0));
    EXPECT_EQ(b->translation, tb + Vec3(12, 4, 0));
    manager->undo();
    EXPECT_EQ(a->translation, ta);
    EXPECT_EQ(b->translation, tb);
}

TEST_F(EditingTest, HandlesAreTestedBeforeModelsAndOnlyWithASelection)
{
    auto handle = std::make_shared<FakeMoveElement>(scene.get(), manager.get(), 2);
    auto free = std::make_shared<FakeMoveElement>(scene.get(), manager.get(), 1);
    free->hit = true;  // the free move element is never hit-tested on a press
    manager->elements = {handle, free};
    Model3D* a = addCube();
    handle->hit = true;

    // Nothing selected: the handle is not considered; the press goes to
    // picking, finds nothing and starts a rubber band.
    manager->mousePress(50, 50, Qt::LeftButton, 0);
    EXPECT_EQ(manager->state, OperationManager::RubberBand);
    manager->mouseRelease(50, 50, Qt::LeftButton, 0);

    select({a});
    manager->updateTransformerElements();
    // typeSeen catches signalElementTypeChanged; after the press it should hold 2, the value the
    // handle was built with.
    int typeSeen = 0;
    QObject::connect(manager.get(), &OperationManager::signalElementTypeChanged,
                     [&](int t) { typeSeen = t; });
    manager->underMouse = a;
    // -1 marks the pick position so that the check after the press shows that no pick ran.
    manager->lastPickX = -1;
    manager->mousePress(50, 50, Qt::LeftButton, 0);
    EXPECT_EQ(manager->activeElement, handle.get());
    EXPECT_EQ(handle->presses, 1);
    EXPECT_EQ(free->presses, 0);
    EXPECT_EQ(typeSeen, 2);
    EXPECT_EQ(manager->lastPickX, -1);  // no pick when a handle took the press

    // During a handle drag each move sends a hover text; a handle names its Position, and once
    // locked the text falls back to the selection's Center.
    events->clear();
    manager->mouseMove(53, 50);
    ASSERT_FALSE(events->texts.isEmpty());
    EXPECT_TRUE(events->texts.last().startsWith(QStringLiteral("Position\t:(")));

    // Locked: the drag moves nothing.
    manager->changeLockStatus();
    const Vec3 t = a->translation;
    manager->mouseMove(60, 50);
    EXPECT_EQ(a->translation, t);
    EXPECT_TRUE(events->texts.last().startsWith(QStringLiteral("Center\t:(")));
    // Unlocking before the release still gives exactly one record of kind 3, even though the
    // locked part of the drag moved nothing.
    manager->changeLockStatus();
    manager->mouseRelease(60, 50, Qt::LeftButton, 0);
    ASSERT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(manager->undoList.last()->type(), 3);
}

TEST_F(EditingTest, HoverTextsNameTheHandleOrTheSelectionCentre)
{
    auto handle = std::make_shared<FakeMoveElement>(scene.get(), manager.get(), 4);
    auto free = std::make_shared<FakeMoveElement>(scene.get(), manager.get(), 1);
    manager->elements = {handle, free};
    // With no model and no selection the hover text is empty.
    manager->mouseMove(5, 5);
    EXPECT_EQ(events->texts.last(), QString());

    Model3D* a = addCube(10, -20);
    select({a});
    manager->updateTransformerElements();
    manager->mouseMove(5, 5);
    // With a selection and no handle hit, the text gives the selection centre with one decimal per
    // axis; the cube added with 10 and -20 has its centre at (10, -20, 10).
    EXPECT_EQ(events->texts.last(), QStringLiteral("Center\t:(10.0,-20.0,10.0)\t"));
    handle->hit = true;
    manager->mouseMove(5, 5);
    EXPECT_TRUE(handle->isHovered());
    EXPECT_EQ(events->texts.last(), QStringLiteral("Position\t:(10.0,-20.0,10.0)\t"));
    // The free move element, even when hit, shows the centre.
    handle->hit = false;
    free->hit = true;
    manager->mouseMove(5, 5);
    EXPECT_EQ(events->texts.last(), QStringLiteral("Center\t:(10.0,-20.0,10.0)\t"));
}

TEST_F(EditingTest, BackgroundClickDeselectsUnlessShiftIsHeld)
{
    Model3D* a = addCube();
    select({a});
    // No model under the pointer: with Shift the click keeps the selection, without it the
    // selection is cleared.
    manager->underMouse = nullptr;
    click(5, 5, kShift);
    EXPECT_TRUE(a->isSelected());
    events->clear();
    click(5, 5);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(events->has("selected(false)"));
    EXPECT_EQ(events->log.last(), QStringLiteral("hideLabels"));
}

// --- rubber band ---

class RubberBandTest : public EditingTest {
protected:
    // left stands alone; middle and right share a group, so a band that takes either one can bring
    // in the other.
    void SetUp() override
    {
        EditingTest::SetUp();
        left = addCube(-60);
        middle = addCube(0);
        right = addCube(60);
        makeGroup({middle, right});
    }
    // A small window rectangle around vertex 0 of m, as press and move
    // corners in the given direction.
    void band(Model3D* m, bool reversed, int modifiers)
    {
        // The corners lie 2 pixels on each side of the vertex; for a vertex at (100, 50), forward
        // presses at (98, 48) and moves to (102, 52), reversed presses at (102, 52) and moves to
        // (98, 48).
        const QPoint p = windowPoint(m->worldVertex(0));
        const int x0 = reversed ? p.x() + 2 : p.x() - 2;
        const int y0 = reversed ? p.y() + 2 : p.y() - 2;
        const int x1 = reversed ? p.x() - 2 : p.x() + 2;
        const int y1 = reversed ? p.y() - 2 : p.y() + 2;
        // With no model under the pointer the press finds nothing to pick and starts the band,
        // which the next line asserts.
        manager->underMouse = nullptr;
        manager->mousePress(x0, y0, Qt::LeftButton, modifiers);
        ASSERT_EQ(manager->state, OperationManager::RubberBand);
        manager->mouseMove(x1, y1);
        // currentX tracks the last move, and the release at (0, 0) below relies on it.
        EXPECT_EQ(manager->currentX, x1);
        // The band ends where the last move left it, not at the release.
        manager->mouseRelease(0, 0, Qt::LeftButton, modifiers);
    }
    QList<Model3D*> selected() const { return scene->getModels(true); }

    Model3D* left = nullptr;
    Model3D* middle = nullptr;
    Model3D* right = nullptr;
};

TEST_F(RubberBandTest, OneVertexInsideTakesTheModelInEitherDirection)
{
    // Both drag directions must give the same result; the check on manager->boundingBox shows the
    // selection box is filled after the band.
    for (const bool reversed : {false, true}) {
        select({});
        band(left, reversed, 0);
        EXPECT_EQ(selected(), QList<Model3D*>{left});
        EXPECT_FALSE(manager->boundingBox.empty);
    }
}

TEST_F(RubberBandTest, GroupsJoinUnlessAltIsHeld)
{
    // Without Alt the band on middle brings in right through their group; with Alt only middle is
    // taken.
    band(middle, false, 0);
    EXPECT_EQ(selected(), QList<Model3D*>({middle, right}));
    select({});
    band(middle, false, kAlt);
    EXPECT_EQ(selected(), QList<Model3D*>{middle});
}

TEST_F(RubberBandTest, ShiftTogglesAndAnEmptyBandKeepsShiftSelections)
{
    select({left});
    // Shift adds middle's group to left; a second Shift band on left takes left out again and
    // leaves the group.
    band(middle, false, kShift);
    EXPECT_EQ(selected(), QList<Model3D*>({left, middle, right}));
    band(left, false, kShift);
    EXPECT_EQ(selected(), QList<Model3D*>({middle, right}));

    // An empty band without Shift deselects everything (at the press).
    manager->mousePress(1, 1, Qt::LeftButton, 0);
    manager->mouseMove(3, 3);
    manager->mouseRelease(3, 3, Qt::LeftButton, 0);
    EXPECT_TRUE(selected().isEmpty());
    // Both the scene's selected flags and the manager's selection list are empty.
    EXPECT_TRUE(manager->selection.isEmpty());
}

// --- modal panels ---

TEST_F(EditingTest, AnOpenParameterDialogBlocksAllInput)
{
    Model3D* a = addCube();
    select({a});
    // While the dialog is open, presses, moves, releases and keys change nothing: no log, no
    // texts, no record, no button and no state change.
    manager->setParameterDialogOpen(true);
    events->clear();
    manager->underMouse = nullptr;
    manager->mousePress(5, 5, Qt::LeftButton, 0);
    manager->mouseMove(9, 9);
    manager->mouseRelease(9, 9, Qt::LeftButton, 0);
    key(Qt::Key_Delete);
    key(Qt::Key_Up);
    key(Qt::Key_0, kControl);
    EXPECT_TRUE(events->log.isEmpty());
    EXPECT_TRUE(events->texts.isEmpty());
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_EQ(manager->button, 0);
    EXPECT_EQ(manager->state, OperationManager::Idle);
    manager->setParameterDialogOpen(false);
    // Once the dialog is closed the same Delete key hides the selected model.
    key(Qt::Key_Delete);
    EXPECT_FALSE(a->isVisible());
}

// --- clearing during a drag or a placement ---

TEST_F(EditingTest, ControlZeroWaitsWhileADragIsUnderWay)
{
    auto free = std::make_shared<FakeMoveElement>(scene.get(), manager.get(), 1);
    manager->elements = {free};
    Model3D* a = addCube();
    Model3D* removed = addCube(40);
    select({removed});
    // The removal leaves a record, and the QPointer shows whether the removed model object still
    // exists.
    manager->remove();
    QPointer<Model3D> pRemoved = removed;

    select({a});
    manager->underMouse = a;
    manager->mousePress(10, 10, Qt::LeftButton, 0);
    ASSERT_EQ(manager->state, OperationManager::ElementDrag);
    // Control+0 during ElementDrag does nothing: the removed model stays alive and a stays
    // visible.
    key(Qt::Key_0, kControl);
    EXPECT_FALSE(pRemoved.isNull());
    EXPECT_TRUE(a->isVisible());
    manager->mouseMove(15, 10);
    manager->mouseRelease(15, 10, Qt::LeftButton, 0);
    // Two records, the removal and the drag's move.
    EXPECT_EQ(manager->undoList.size(), 2);

    // Once the drag has ended, Control+0 deletes the removed model and empties the undo list.
    key(Qt::Key_0, kControl);
    EXPECT_TRUE(pRemoved.isNull());
    EXPECT_TRUE(manager->undoList.isEmpty());
}

// --- import placement ---

TEST_F(EditingTest, ImportFollowsTheMouseAndTheReleaseRecordsIt)
{
    int imports = 0;
    // The count comes from signalModelImoprt, which is emitted once when the file is opened for
    // placement.
    QObject::connect(manager.get(), &OperationManager::signalModelImoprt, [&]() { ++imports; });
    manager->slotOpenFile(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")),
                          QColor(Qt::white));
    EXPECT_EQ(imports, 1);
    ASSERT_EQ(manager->state, OperationManager::ImportPlacement);
    ASSERT_TRUE(static_cast<bool>(manager->importer));
    const QList<Model3D*> loaded = manager->importer->getModels();
    ASSERT_EQ(loaded.size(), 1);
    Model3D* m = loaded.first();

    // Clearing waits while the placement runs.
    key(Qt::Key_0, kControl);
    EXPECT_EQ(manager->state, OperationManager::ImportPlacement);

    // A move shows the model under the pointer; a press during placement is ignored, and only the
    // release ends it.
    manager->mouseMove(400, 300);
    EXPECT_TRUE(m->isVisible());
    manager->mousePress(400, 300, Qt::LeftButton, 0);  // ignored
    EXPECT_EQ(manager->state, OperationManager::ImportPlacement);
    manager->mouseRelease(400, 300, Qt::LeftButton, 0);
    // The release drops the importer, leaves one record of kind 1 and selects the placed model.
    EXPECT_EQ(manager->state, OperationManager::Idle);
    EXPECT_FALSE(static_cast<bool>(manager->importer));
    ASSERT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(manager->undoList.last()->type(), 1);
    EXPECT_EQ(manager->selection, QList<Model3D*>{m});

    // Undo and redo of the import hide and show the model.
    manager->undo();
    EXPECT_FALSE(m->isVisible());
    manager->redo();
    EXPECT_TRUE(m->isVisible());
}

TEST_F(EditingTest, AnImportReleasedWithoutAMoveIsPlacedVisibly)
{
    manager->slotOpenFile(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")),
                          QColor(Qt::white));
    ASSERT_TRUE(static_cast<bool>(manager->importer));
    Model3D* m = manager->importer->getModels().value(0);
    ASSERT_NE(m, nullptr);
    // A release with no move before it still places the model visibly and records it.
    manager->mouseRelease(400, 300, Qt::LeftButton, 0);
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(manager->undoList.size(), 1);
}

TEST_F(EditingTest, OpeningFromTheCommandLineLaysTheModelDownAtOnce)
{
    // With the extra argument 1 the file skips placement: the model is laid down with its lowest
    // point at z 0.
    manager->slotOpenFile(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")),
                          QColor(220, 220, 220), 1);
    EXPECT_EQ(manager->state, OperationManager::Idle);
    const QList<Model3D*> models = scene->getModels(false);
    ASSERT_EQ(models.size(), 1);
    EXPECT_NEAR(models.first()->boundingBox().min.raw(2), 0.0, 1e-9);
    // Only the lay-down move is recorded.
    ASSERT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(manager->undoList.last()->type(), 3);
}

TEST_F(EditingTest, LoadingWithoutPlacementRecordsTheImport)
{
    // slot_load_file adds the model at once, without placement, and records it with the same kind
    // 1 as a placed import.
    manager->slot_load_file(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")),
                            QColor(Qt::gray));
    EXPECT_EQ(manager->state, OperationManager::Idle);
    EXPECT_FALSE(static_cast<bool>(manager->importer));
    EXPECT_EQ(visibleCount(), 1);
    ASSERT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(manager->undoList.last()->type(), 1);

    // An unreadable file records nothing.
    manager->slot_load_file(TestPaths::data(QStringLiteral("meshes/none.stl")), QColor());
    EXPECT_EQ(manager->undoList.size(), 1);
}

TEST_F(EditingTest, PluginMeshesArePlacedLikeFiles)
{
    auto info = std::make_shared<ModelPluginInfo>();
    // The mesh goes through the same placement as a file; moveImporter stands in for the pointer
    // move.
    manager->slotAddMesh(MeshGenerate::cube(1), info, QColor(Qt::red), 30.0);
    ASSERT_EQ(manager->state, OperationManager::ImportPlacement);
    manager->moveImporter(300, 200);
    manager->mouseRelease(300, 200, Qt::LeftButton, 0);
    ASSERT_EQ(visibleCount(), 1);
    Model3D* m = scene->getModels(false).first();
    // The placed model keeps the plugin info it was given, and it is selected.
    EXPECT_EQ(m->getPluginInfo(), info);
    EXPECT_TRUE(m->isSelected());
    EXPECT_EQ(manager->undoList.size(), 1);
}

TEST_F(EditingTest, ProjectFilesInCapitalsOpenAsProjectsWithTheirGroups)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    makeGroup({a, b});
    // The capital extension must still be read as a project; freshDir gives a new directory to
    // save into.
    const QString path = TestPaths::freshDir() + QStringLiteral("/two.TVM");
    ASSERT_TRUE(manager->slot_save_file(path, 0));
    const int nodesBefore = manager->groups.size();

    manager->slotOpenFile(path, QColor(Qt::white));
    ASSERT_EQ(manager->state, OperationManager::ImportPlacement);
    manager->mouseMove(200, 150);
    manager->mouseRelease(200, 150, Qt::LeftButton, 0);
    // Four visible models: the two saved cubes still in the scene and the two read back, which
    // alone are selected.
    ASSERT_EQ(visibleCount(), 4);
    const QList<Model3D*> loaded = scene->getModels(true);
    ASSERT_EQ(loaded.size(), 2);
    // The read groups belong to the document, above the existing ids, and
    // the read models have pick ids of their own.
    ASSERT_GT(manager->groups.size(), nodesBefore);
    ASSERT_NE(loaded[0]->rootGroup(), nullptr);
    EXPECT_EQ(loaded[0]->rootGroup(), loaded[1]->rootGroup());
    EXPECT_TRUE(manager->groups.contains(loaded[0]->rootGroup()));
    EXPECT_NE(loaded[0]->getId(), loaded[1]->getId());
    EXPECT_GE(loaded[0]->getId(), 2);
}

TEST_F(EditingTest, HintsGoThroughTheMessageHandler)
{
    QStringList shown;
    // The handler is set on the class, not on this manager, and the lambda holds `shown` by
    // reference, so it is cleared at once after the hint.
    OperationManager::setMessageHandler(
        [&](const QString& title, const QString& text, int w, int h, const QString& icon) {
            shown << title << text << QString::number(w) << QString::number(h) << icon;
        });
    manager->showHint(QStringLiteral("please select moving object!"), 300, 150);
    OperationManager::setMessageHandler({});
    EXPECT_EQ(shown, QStringList({"Hint", "please select moving object!", "300", "150",
                                  ":/toolbar/fix"}));
}
