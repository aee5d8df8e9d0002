// Which presses repaint the view (needs an X display: run under xvfb-run):
// a press that changes nothing on the screen costs no frame, and the frame
// it would have drawn is the one already shown.

#include <GL/glew.h>

#include "EditingGLFixture.h"

#include "app/editing/ModelImporter.h"
#include "app/editing/OperationManager.h"
#include "app/view/ModelScene.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>

using namespace ZEL;

namespace {

constexpr int kPressWidth = 320;
constexpr int kPressHeight = 240;

class PressRepaintGL : public EditingGLFixture {
protected:
    PressRepaintGL() : EditingGLFixture(QSize(kPressWidth, kPressHeight)) {}

    void SetUp() override
    {
        EditingGLFixture::SetUp();
        if (IsSkipped())
            return;
        scene->renderMode = 1;
        startView();
    }

    void press()
    {
        scene->mousePress(kPressWidth / 2, kPressHeight / 2, Qt::LeftButton, Qt::NoModifier);
    }
    void release()
    {
        scene->mouseRelease(kPressWidth / 2, kPressHeight / 2, Qt::LeftButton, Qt::NoModifier);
    }
};

}  // namespace

// While an opened model follows the pointer, the press shows nothing new
// (the release places the model): no frame, and the frame it would have
// drawn is the one on the screen. The release repaints.
TEST_F(PressRepaintGL, PressWhilePlacingAnImportPaintsNoFrame)
{
    manager->slotOpenFile(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")),
                          QColor(Qt::white));
    ASSERT_EQ(manager->state, OperationManager::ImportPlacement);
    scene->mouseMove(kPressWidth / 2, kPressHeight / 2);
    EXPECT_TRUE(scene->repaintAfterInput());
    const QImage before = frame();

    press();
    EXPECT_FALSE(scene->repaintAfterInput());
    EXPECT_TRUE(frame() == before);

    release();
    EXPECT_EQ(manager->state, OperationManager::Idle);
    EXPECT_TRUE(scene->repaintAfterInput());
}

// A press the editing controller takes repaints, as does the release, also
// where the press changes nothing the scene's own record of its state
// covers: on empty space it starts a rubber band.
TEST_F(PressRepaintGL, PressesTheControllerTakesRepaint)
{
    // In the fast drawing mode already, so that the press's switch to it
    // changes nothing either.
    scene->renderMode = 0;
    frame();
    ASSERT_EQ(manager->state, OperationManager::Idle);
    press();
    EXPECT_EQ(manager->state, OperationManager::RubberBand);
    EXPECT_TRUE(scene->repaintAfterInput());
    frame();
    release();
    EXPECT_TRUE(scene->repaintAfterInput());
}
