// The copy-array and mirror previews against the records: the frame with
// the panel's preview and the frame after OK cover the same pixels, so the
// preview shows the copies exactly where the record puts them.

#include "SceneGLFixture.h"

#include "PanelTestSupport.h"

#include "app/editing/CopyModelsDialog.h"
#include "app/editing/SymmetrizeModelDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

using namespace scene_gl_test;

namespace {

// Each test renders the scene twice, once with the panel's preview on and once after OK, and
// compares the two frames; the host window gives the panels a shown, active parent.
class PanelPreviewGLTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        // A skipped test returns before touching the scene, so host stays null, and resetting it
        // in TearDown does nothing.
        if (IsSkipped())
            return;
        // Models alone: no plate, no edges, no outlines.
        scene->showWorkPlane = false;
        scene->showFeatureEdge = false;
        host = std::make_unique<panel_test::HostWindow>();
    }

    void TearDown() override
    {
        // Destroys the host, and with it the panels parented to it, while the scene and manager
        // they were handed still exist.
        host.reset();
        SceneGLTest::TearDown();
    }

    QImage modelsFrame()
    {
        // Both frames in a test are taken in the same render mode, so a difference between them
        // comes from the geometry alone.
        scene->renderMode = 0;
        return coverage(frame());
    }

    std::unique_ptr<panel_test::HostWindow> host;
};

TEST_F(PanelPreviewGLTest, CopyPreviewCoversWhatTheArrayMakes)
{
    Model3D* model = addCube(20, Vec3(-40, -40, 0));
    const QImage alone = modelsFrame();

    // The panel is wired to the scene as ParameterPanelsTest's fixture wires it: closing ends the
    // preview, and parameter changes reach slotGetCopyParam.
    auto* panel = new CopyModelsDialog(host.get(), manager.get());
    QObject::connect(panel, &CopyModelsDialog::copyDialogClose, scene.get(),
                     QOverload<>::of(&ModelScene::slotRenderCopyPresee));
    QObject::connect(panel, &CopyModelsDialog::updateCopyPreseePara, scene.get(),
                     &ModelScene::slotGetCopyParam);
    model->setSelected(true);
    manager->selectedModels();
    manager->setParameterDialogOpen(true);
    panel->show();
    // A 20 mm cube gives offsets of 25 per axis, the size plus 5, as
    // CopyPanelOpensOnOneCopyAndOkMakesItAsOneRecord shows.
    panel->slotInit(Vec3(20, 20, 20));
    scene->renderCopyPresee = true;
    // Counts 2 and 1 make 3 columns by 2 rows: six cells, that is, the cube and five copies, which
    // is why six models are expected after OK.
    panel->xCountBox->setValue(2);
    panel->yCountBox->setValue(1);
    const QImage preview = modelsFrame();

    const int records = manager->undoList.size();
    panel->slotOk();
    ASSERT_EQ(manager->undoList.size(), records + 1);
    ASSERT_EQ(scene->getModels(false).size(), 6);
    EXPECT_FALSE(scene->renderCopyPresee);
    const QImage made = modelsFrame();

    // Six cubes are previewed, so the covered area must be well beyond one cube's; the bound of
    // three leaves room for perspective.
    EXPECT_GT(count(preview), 3 * count(alone)) << "the copies are not in sight";
    // Up to 0.5% of the covered pixels may differ between the preview and the made copies.
    EXPECT_LE(differing(preview, made), count(made) / 200)
        << "the preview and the copies cover different pixels";
}

TEST_F(PanelPreviewGLTest, MirrorPreviewCoversWhatTheMirrorMakes)
{
    Model3D* model = addCube(20, Vec3(20, -10, 0));
    const QImage alone = modelsFrame();

    auto* panel = new SymmetrizeModelDialog(host.get(), manager.get());
    QObject::connect(panel, &SymmetrizeModelDialog::symmDialogClose, scene.get(),
                     QOverload<>::of(&ModelScene::slotShowSymmPlane));
    QObject::connect(panel, &SymmetrizeModelDialog::updateSymmPlaneCenter, scene.get(),
                     &ModelScene::slotGetSymmCenter);
    model->setSelected(true);
    manager->selectedModels();
    manager->setParameterDialogOpen(true);
    panel->show();
    panel->setPlaneCenter(Vec3(30, 0, 10));
    panel->resetInputs();
    // The opening sequence of ParameterPanelsTest::openMirrorPanel, but with a chosen centre
    // instead of the selection's centre.
    panel->slotPlaneChange(panel->planeIndex());
    scene->showSymmPlane = true;
    panel->planeCombo->setCurrentIndex(2);  // "YZ"
    panel->distanceBox->setValue(-20.0);    // the plane x = 10
    // Position is centre plus distance along the plane's axis: 30 + (-20) = 10, so the 20 mm cube
    // is mirrored across x = 10.
    ASSERT_DOUBLE_EQ(panel->planePosition(), 10.0);
    // The translucent plane itself goes behind the viewer for this frame,
    // so the frame shows the mirrored models alone.
    scene->camera->computeFrame(kW, kH);
    // symmPoint is overwritten after the panel last sent it, so the drawn plane moves; the match
    // with the frame after OK relies on the mirror using the panel's plane.
    scene->symmPoint = -scene->camera->pan + scene->camera->viewDirection() * 1e5;
    const QImage preview = modelsFrame();

    const int records = manager->undoList.size();
    panel->slotOk();
    ASSERT_EQ(manager->undoList.size(), records + 1);
    // The cube and its one mirrored copy.
    ASSERT_EQ(scene->getModels(false).size(), 2);
    EXPECT_FALSE(scene->showSymmPlane);
    const QImage made = modelsFrame();

    EXPECT_GT(count(preview), count(alone) * 3 / 2) << "the mirrored model is not in sight";
    EXPECT_LE(differing(preview, made), count(made) / 200)
        << "the preview and the mirrored model cover different pixels";
}

}  // namespace
