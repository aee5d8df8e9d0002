// The copy-array and mirror panels driven as the main window drives them:
// their previews reach the scene, OK makes exactly one record through the
// operation manager and every way of cancelling makes none.

#include "EditingFixture.h"
#include "PanelTestSupport.h"

#include "app/editing/CopyModelsDialog.h"
#include "app/editing/SymmetrizeModelDialog.h"
#include "common/widgets3d/SceneGLWidgets.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

using namespace editing_test;
using namespace panel_test;

namespace {

// Each test gets one copy panel and one mirror panel, parented to the host and wired to the scene;
// the open helpers replay the main window's commands, so the panels start as a user sees them.
class ParameterPanelsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        host = std::make_unique<HostWindow>();
        copyPanel = new CopyModelsDialog(host.get(), manager.get());
        // The panels start hidden, so a closed panel's isVisible shows its own closing path and
        // not a panel that was never shown.
        copyPanel->hide();
        mirrorPanel = new SymmetrizeModelDialog(host.get(), manager.get());
        mirrorPanel->hide();
        ModelScene* s = scene.get();
        // The close signals end the scene's preview state (renderCopyPresee, showSymmPlane), which
        // every cancel and OK test checks afterwards.
        QObject::connect(copyPanel, &CopyModelsDialog::copyDialogClose, s,
                         QOverload<>::of(&ModelScene::slotRenderCopyPresee));
        // Value changes in the panels reach the scene through these, which is how
        // scene->copyCounts and scene->symmPoint follow the boxes.
        QObject::connect(copyPanel, &CopyModelsDialog::updateCopyPreseePara, s,
                         &ModelScene::slotGetCopyParam);
        QObject::connect(mirrorPanel, &SymmetrizeModelDialog::symmDialogClose, s,
                         QOverload<>::of(&ModelScene::slotShowSymmPlane));
        QObject::connect(mirrorPanel, &SymmetrizeModelDialog::updateSymmPlaneCenter, s,
                         &ModelScene::slotGetSymmCenter);
    }

    void TearDown() override
    {
        host.reset();  // the panels with it
        EditingTest::TearDown();
    }

    // The main window's copy command.
    void openCopyPanel()
    {
        // Set before showing; every closing path must clear it again, as the cancel tests check.
        manager->setParameterDialogOpen(true);
        copyPanel->show();
        manager->updateTransformerElements();
        const AABB box = manager->selectionBox();
        const Vec3 s = box.max - box.min;
        copyPanel->slotInit(s);
        scene->renderCopyPresee = true;
        // The scene is told of one copy along x at the size plus 5 per axis: a 20 x 10 x 5 box
        // gives counts (1, 0, 1) and offsets 25, 15 and 10.
        scene->slotGetCopyParam(1, 0, 1, s.raw(0) + 5, s.raw(1) + 5, s.raw(2) + 5);
    }

    // The main window's mirror command.
    void openMirrorPanel()
    {
        manager->setParameterDialogOpen(true);
        mirrorPanel->show();
        AABB box;
        for (Model3D* m : scene->getModels(true))
            box.extend(m->boundingBox());
        // The box spans the models getModels(true) returns; a 20 mm box with minimum (0, 10, 20)
        // gives centre (10, 20, 30).
        const Vec3 c = (box.min + box.max) * 0.5;
        mirrorPanel->setPlaneCenter(c);
        mirrorPanel->resetInputs();
        // Resetting and then reapplying the current plane puts the panel on XY with distance minus
        // the centre's z, so a centre at z 30 gives distance -30 and the plane z = 0, the bed.
        mirrorPanel->slotPlaneChange(mirrorPanel->planeIndex());
        scene->showSymmPlane = true;
        // Sends the panel's starting plane to the scene as opening does; for the centre above,
        // symmPoint becomes (10, 20, 0).
        scene->slotGetSymmCenter(mirrorPanel->center, mirrorPanel->axis, mirrorPanel->distance);
    }

    // A selected model whose box measures size, with its minimum at min.
    Model3D* addBox(const Vec3& size, const Vec3& min)
    {
        Model3D* m = addCube();
        // Scaling by size / 20 per axis turns the 20 mm cube into size, e.g. (20, 10, 5) gives
        // scale (1, 0.5, 0.25).
        m->scale = Vec3(size.raw(0) / 20.0, size.raw(1) / 20.0, size.raw(2) / 20.0);
        m->computeBoundingBox();
        // The box is recomputed after scaling, so the shift uses the scaled minimum; it is
        // recomputed again so that the box matches the new translation.
        const Vec3 shift = min - m->boundingBox().min;
        m->translation += shift;
        m->computeBoundingBox();
        return m;
    }

    QList<Model3D*> newModels(const QList<Model3D*>& before) const
    {
        // The models in the scene that are not in before, in scene order; before must be taken
        // just ahead of the action being tested.
        QList<Model3D*> out;
        for (Model3D* m : scene->getModels(false))
            if (!before.contains(m))
                out.append(m);
        return out;
    }

    std::unique_ptr<HostWindow> host;
    CopyModelsDialog* copyPanel = nullptr;
    SymmetrizeModelDialog* mirrorPanel = nullptr;
};

TEST_F(ParameterPanelsTest, CopyPanelOpensOnOneCopyAndOkMakesItAsOneRecord)
{
    Model3D* model = addBox(Vec3(20, 10, 5), Vec3(0, 0, 0));
    select({model});
    openCopyPanel();

    EXPECT_EQ(copyPanel->xCountBox->value(), 1);
    EXPECT_EQ(copyPanel->yCountBox->value(), 0);
    // Offsets are the box size plus 5, shown with two decimals: 20 + 5 and 10 + 5.
    EXPECT_EQ(copyPanel->xOffsetBox->text(), QStringLiteral("25.00"));
    EXPECT_EQ(copyPanel->yOffsetBox->text(), QStringLiteral("15.00"));
    EXPECT_TRUE(scene->renderCopyPresee);
    EXPECT_EQ(scene->copyCounts, Vec3i(1, 0, 1));  // two instances previewed
    EXPECT_TRUE(near(Vec3(scene->copyOffsets.raw(0), scene->copyOffsets.raw(1), 0),
                     Vec3(25, 15, 0)));
    EXPECT_TRUE(manager->dialogOpen);

    const QList<Model3D*> before = scene->getModels(false);
    const int records = manager->undoList.size();
    // The OK button is clicked by its object name, the user's path, not slotOk directly.
    copyPanel->findChild<QPushButton*>(QStringLiteral("OK"))->click();

    EXPECT_EQ(manager->undoList.size(), records + 1);
    const QList<Model3D*> made = newModels(before);
    ASSERT_EQ(made.size(), 1);
    AABB expected = model->boundingBox();
    // With counts x 1 and y 0, the only copy sits one x offset, 25, from the model.
    expected.min += Vec3(25, 0, 0);
    expected.max += Vec3(25, 0, 0);
    EXPECT_TRUE(sameBox(made[0]->boundingBox(), expected));
    EXPECT_FALSE(scene->renderCopyPresee);
    EXPECT_FALSE(manager->dialogOpen);
    EXPECT_FALSE(copyPanel->isVisible());

    // The record takes the copy away again.
    manager->undo();
    EXPECT_EQ(scene->getModels(false).size(), before.size());
}

TEST_F(ParameterPanelsTest, CopyCountsGiveTheCellsOfTheArray)
{
    struct Case {
        int x, y;
        std::vector<Vec3> offsets;  // of the copies from the model
    };
    // Counts are copies beyond the model on each axis: 2 x 1 makes 3 columns by 2 rows, six cells
    // minus the model's own is five copies at steps of 25 in x and 15 in y; 0 x 0 makes none.
    const Case cases[] = {
        {2, 1, {{25, 0, 0}, {50, 0, 0}, {0, 15, 0}, {25, 15, 0}, {50, 15, 0}}},
        {0, 0, {}},
        {0, 2, {{0, 15, 0}, {0, 30, 0}}},
    };
    Model3D* model = addBox(Vec3(20, 10, 5), Vec3(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.y);
        select({model});
        // Reopened for each case, since the previous OK closed the panel.
        openCopyPanel();
        copyPanel->xCountBox->setValue(c.x);
        copyPanel->yCountBox->setValue(c.y);
        // The z count stays the 1 that openCopyPanel sent.
        EXPECT_EQ(scene->copyCounts, Vec3i(c.x, c.y, 1));

        const QList<Model3D*> before = scene->getModels(false);
        const int records = manager->undoList.size();
        copyPanel->slotOk();
        // One record even when it makes no copy.
        EXPECT_EQ(manager->undoList.size(), records + 1);
        EXPECT_EQ(copyPanel->counts, Vec3i(c.x, c.y, 1));
        const QList<Model3D*> made = newModels(before);
        ASSERT_EQ(made.size(), static_cast<int>(c.offsets.size()));
        // Each expected offset, measured between box minimums, must be matched by exactly one
        // copy, so a duplicate or misplaced copy fails.
        for (const Vec3& offset : c.offsets) {
            int found = 0;
            for (Model3D* copy : made)
                if (near(copy->boundingBox().min - model->boundingBox().min, offset))
                    ++found;
            EXPECT_EQ(found, 1) << "copies at (" << offset.raw(0) << ", " << offset.raw(1)
                                << ", " << offset.raw(2) << ")";
        }
        // Undone so the next case starts from the single model.
        manager->undo();
    }
}

TEST_F(ParameterPanelsTest, EveryWayOfCancellingTheCopyPanelMakesNothing)
{
    // The buttons are found by object name; Escape is sent to a box inside the panel, as a user
    // would press it while typing.
    const std::pair<const char*, std::function<void(CopyModelsDialog*)>> ways[] = {
        {"Cancel", [](CopyModelsDialog* p) {
             p->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
         }},
        {"title bar close", [](CopyModelsDialog* p) {
             p->findChild<QPushButton*>(QStringLiteral("CLOSE"))->click();
         }},
        {"Escape", [](CopyModelsDialog* p) {
             p->xCountBox->setFocus();
             pressKey(p->xCountBox, Qt::Key_Escape);
         }},
    };
    Model3D* model = addBox(Vec3(20, 10, 5), Vec3(0, 0, 0));
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        select({model});
        openCopyPanel();
        // A changed count gives the cancelled panel copies it would have made.
        copyPanel->xCountBox->setValue(3);
        const int models = scene->getModels(false).size();
        const int records = manager->undoList.size();
        way.second(copyPanel);
        EXPECT_EQ(manager->undoList.size(), records);
        EXPECT_EQ(scene->getModels(false).size(), models);
        EXPECT_FALSE(scene->renderCopyPresee);
        EXPECT_FALSE(manager->dialogOpen) << "the view would stay blocked";
        EXPECT_FALSE(copyPanel->isVisible());
    }
}

TEST_F(ParameterPanelsTest, CountBoxesKeepToTheirRange)
{
    // The count boxes clamp to 0..30: 31 becomes 30 and -1 becomes 0.
    copyPanel->xCountBox->setValue(31);
    copyPanel->yCountBox->setValue(-1);
    EXPECT_EQ(copyPanel->xCountBox->value(), 30);
    EXPECT_EQ(copyPanel->yCountBox->value(), 0);
    // A selection longer than 995 mm gets the largest offset.
    copyPanel->slotInit(Vec3(2000, 10, 10));
    // 2000 + 5 is clamped to the largest offset, 1000.
    EXPECT_DOUBLE_EQ(copyPanel->xOffsetBox->value(), 1000.0);
}

TEST_F(ParameterPanelsTest, MirrorPanelStartsOnTheBedPlaneAndOkMirrorsThere)
{
    Model3D* model = addBox(Vec3(20, 20, 20), Vec3(0, 10, 20));  // centre (10, 20, 30)
    select({model});
    openMirrorPanel();

    EXPECT_EQ(mirrorPanel->planeCombo->currentData().toString(), QStringLiteral("XY"));
    // The distance is minus the centre's z, 30, with one decimal, so the plane starts at z = 0.
    EXPECT_EQ(mirrorPanel->distanceBox->text(), QStringLiteral("-30.0"));
    EXPECT_TRUE(scene->showSymmPlane);
    // The scene numbers XY as 2 here and YZ as 0 below.
    EXPECT_EQ(scene->symmPlane, 2);
    // The centre with z replaced by the plane's position 0.
    EXPECT_TRUE(near(scene->symmPoint, Vec3(10, 20, 0)));
    EXPECT_DOUBLE_EQ(mirrorPanel->planePosition(), 0.0);

    const QList<Model3D*> before = scene->getModels(false);
    const int records = manager->undoList.size();
    mirrorPanel->findChild<QPushButton*>(QStringLiteral("OK"))->click();

    EXPECT_EQ(manager->undoList.size(), records + 1);
    const QList<Model3D*> made = newModels(before);
    ASSERT_EQ(made.size(), 1);
    AABB mirrored;
    mirrored.extendPoint(Vec3(0, 10, -40));
    // Mirrored in z = 0, z from [20, 40] goes to [-40, -20]; x and y are unchanged.
    mirrored.extendPoint(Vec3(20, 30, -20));
    EXPECT_TRUE(sameBox(made[0]->boundingBox(), mirrored));
    EXPECT_FALSE(scene->showSymmPlane);
    EXPECT_FALSE(manager->dialogOpen);
    EXPECT_FALSE(mirrorPanel->isVisible());
}

TEST_F(ParameterPanelsTest, MirrorPlaneFollowsThePlaneBoxAndTheDistance)
{
    Model3D* model = addBox(Vec3(20, 20, 20), Vec3(0, 10, 20));  // centre (10, 20, 30)
    select({model});
    openMirrorPanel();

    mirrorPanel->planeCombo->setCurrentIndex(2);  // "YZ"
    // On YZ the distance becomes minus the centre's x, 10, which puts the plane at x = 0.
    EXPECT_EQ(mirrorPanel->distanceBox->text(), QStringLiteral("-10.0"));
    EXPECT_EQ(scene->symmPlane, 0);
    EXPECT_TRUE(near(scene->symmPoint, Vec3(0, 20, 30)));
    mirrorPanel->distanceBox->setValue(5.0);
    // Position is centre plus distance: 10 + 5 = 15, and symmPoint's x follows it.
    EXPECT_DOUBLE_EQ(mirrorPanel->planePosition(), 15.0);
    EXPECT_TRUE(near(scene->symmPoint, Vec3(15, 20, 30)));

    const QList<Model3D*> before = scene->getModels(false);
    mirrorPanel->slotOk();
    // After OK the panel reports the plane it used; after a cancel the name is empty.
    EXPECT_EQ(mirrorPanel->getPlaneName(), QStringLiteral("YZ"));
    const QList<Model3D*> made = newModels(before);
    ASSERT_EQ(made.size(), 1);
    AABB mirrored;  // x from [0, 20] to [10, 30] in the plane x = 15
    mirrored.extendPoint(Vec3(10, 10, 20));
    mirrored.extendPoint(Vec3(30, 30, 40));
    EXPECT_TRUE(sameBox(made[0]->boundingBox(), mirrored));

    // The next opening starts on "XY" again, from the new selection.
    select({model});
    openMirrorPanel();
    // Index 0 is XY, with the distance reset from the new centre.
    EXPECT_EQ(mirrorPanel->planeIndex(), 0);
    EXPECT_EQ(mirrorPanel->distanceBox->text(), QStringLiteral("-30.0"));
}

TEST_F(ParameterPanelsTest, MirrorDistanceKeepsOneDecimal)
{
    Model3D* model = addBox(Vec3(20, 20, 20), Vec3(0, 0, 2.34));  // centre z 12.34
    select({model});
    openMirrorPanel();
    // The box keeps one decimal, -12.34 shows as -12.3, so the plane sits at 12.34 - 12.3 = 0.04,
    // not on the bed.
    EXPECT_EQ(mirrorPanel->distanceBox->text(), QStringLiteral("-12.3"));
    EXPECT_NEAR(mirrorPanel->planePosition(), 0.04, 1e-9);
}

TEST_F(ParameterPanelsTest, EveryWayOfCancellingTheMirrorPanelMakesNothing)
{
    const std::pair<const char*, std::function<void(SymmetrizeModelDialog*)>> ways[] = {
        {"Cancel", [](SymmetrizeModelDialog* p) {
             p->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
         }},
        {"title bar close", [](SymmetrizeModelDialog* p) {
             p->findChild<QPushButton*>(QStringLiteral("CLOSE"))->click();
         }},
        {"Escape", [](SymmetrizeModelDialog* p) {
             p->distanceBox->setFocus();
             pressKey(p->distanceBox, Qt::Key_Escape);
         }},
    };
    Model3D* model = addBox(Vec3(20, 20, 20), Vec3(0, 10, 20));
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        select({model});
        openMirrorPanel();
        const int models = scene->getModels(false).size();
        const int records = manager->undoList.size();
        way.second(mirrorPanel);
        EXPECT_EQ(manager->undoList.size(), records);
        EXPECT_EQ(scene->getModels(false).size(), models);
        // No plane name is kept when nothing was mirrored.
        EXPECT_TRUE(mirrorPanel->getPlaneName().isEmpty());
        EXPECT_FALSE(scene->showSymmPlane);
        EXPECT_FALSE(manager->dialogOpen) << "the view would stay blocked";
        EXPECT_FALSE(mirrorPanel->isVisible());
    }
}

TEST_F(ParameterPanelsTest, MirrorTakesTheModelsSelectedWhenTheUserConfirms)
{
    Model3D* first = addBox(Vec3(20, 20, 20), Vec3(0, 10, 20));
    Model3D* second = addBox(Vec3(20, 20, 20), Vec3(40, 10, 20));
    select({first});
    // The selection grows without the manager seeing it (select all from a
    // menu); the preview shows both models, so the mirror takes both.
    second->setSelected(true);
    openMirrorPanel();
    const QList<Model3D*> before = scene->getModels(false);
    mirrorPanel->slotOk();
    // Both models are mirrored, one new model each.
    EXPECT_EQ(newModels(before).size(), 2);
}

// --- in-view buttons wired to the manager ---

TEST_F(ParameterPanelsTest, InViewButtonsRunTheManagersCommandsWhileItLives)
{
    // The in-view buttons come with the scene; they are driven through their slots, not by clicks.
    ASSERT_TRUE(scene->glWidgets);
    SceneGLWidgets& buttons = *scene->glWidgets;

    // Each call toggles the manager's align mode.
    buttons.slotAlignSwitch();
    EXPECT_TRUE(manager->alignMode);
    buttons.slotAlignSwitch();
    EXPECT_FALSE(manager->alignMode);

    Model3D* floating = addBox(Vec3(20, 20, 20), Vec3(0, 0, 30));
    select({floating});
    const int records = manager->undoList.size();
    buttons.slotMoveLayDown();
    // The box floating at z 30 is laid down to z 0 as one record.
    EXPECT_NEAR(floating->boundingBox().min.raw(2), 0.0, 1e-9);
    EXPECT_EQ(manager->undoList.size(), records + 1);

    ModelGroupTree* group = makeGroup({floating});
    select({floating});
    manager->selectedGroups.clear();
    buttons.slotGroupSwitch();
    // The group of the selected model is added to the cleared group selection.
    EXPECT_TRUE(manager->selectedGroups.contains(group));

    // The focus button frames the selection through the scene.
    EXPECT_TRUE(buttons.hooks.prepareFocus && buttons.hooks.prepareFocus());
    // focusCenter is the selection box's centre, (10, 10, 40) for the box above.
    EXPECT_TRUE(near(scene->focusCenter,
                     (floating->boundingBox().min + floating->boundingBox().max) / 2.0));

    // Without a manager the editing buttons do nothing.
    scene->operationManager.reset();
    // The scene's manager is dropped first, then the events and the manager, after which the
    // editing hooks are found empty.
    events.reset();
    manager.reset();
    EXPECT_FALSE(buttons.hooks.setAlignMode);
    EXPECT_FALSE(buttons.hooks.moveLayDown);
    // With empty hooks these calls must return without effect or crash.
    buttons.slotAlignSwitch();
    buttons.slotMoveLayDown();
    buttons.slotRotateLayDown();
    buttons.slotGroupSwitch();
    // The focus hook goes through the scene, not the manager, so it stays.
    EXPECT_TRUE(buttons.hooks.prepareFocus);
}

}  // namespace
