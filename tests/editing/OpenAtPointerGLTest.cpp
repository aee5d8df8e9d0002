// Where an opened model shows before the pointer moves (needs an X display:
// run under xvfb-run). A file dialog closes with the pointer resting over
// the view: the model that is read then is drawn under the pointer at once,
// not only after the pointer's next move. With the pointer elsewhere (or no
// view shown) it stays hidden until the pointer comes over the view.

#include <GL/glew.h>

#include "EditingGLFixture.h"

#include "app/editing/ModelImporter.h"
#include "app/editing/OperationManager.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <memory>
#include <ostream>

using namespace ZEL;

namespace {

constexpr int kViewWidth = 320;
constexpr int kViewHeight = 240;

// Where the pointer rests as the model is read.
struct PointerCase {
    const char* name;
    QPoint pointer;  // in the view, top row 0
    bool viewShown;
    bool modelShown;
};

void PrintTo(const PointerCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpenAtPointerGL : public EditingGLFixture, public ::testing::WithParamInterface<PointerCase> {
protected:
    OpenAtPointerGL() : EditingGLFixture(QSize(kViewWidth, kViewHeight)) {}

    void SetUp() override
    {
        EditingGLFixture::SetUp();
        if (IsSkipped())
            return;
        scene->renderMode = 1;
        startView();
        // The view the scene finds the pointer over: a plain widget of the
        // frame's size, as the program's view widget is.
        view = std::make_unique<QWidget>();
        view->resize(kViewWidth, kViewHeight);
        view->show();
        scene->setRenderWidget(view.get());
    }

    void TearDown() override
    {
        if (scene)
            scene->setRenderWidget(nullptr);
        view.reset();
        EditingGLFixture::TearDown();
    }

    // Pixels that differ between two frames in the square of side 2r + 1
    // around p (image coordinates, top row first).
    static int changedAround(const QImage& a, const QImage& b, QPoint p, int r)
    {
        int changed = 0;
        for (int y = p.y() - r; y <= p.y() + r; ++y)
            for (int x = p.x() - r; x <= p.x() + r; ++x)
                if (a.valid(x, y) && a.pixel(x, y) != b.pixel(x, y))
                    ++changed;
        return changed;
    }

    std::unique_ptr<QWidget> view;
};

}  // namespace

// The model is read while the pointer rests: over the view it is shown at
// once under the pointer, where a move to that place puts it, and the view
// has a frame to paint that shows it there; anywhere else it stays hidden
// until the pointer moves over the view. A release then places it.
TEST_P(OpenAtPointerGL, AnOpenedModelShowsUnderAPointerAtRest)
{
    const PointerCase& c = GetParam();
    frame();  // the empty bed on the screen
    view->setVisible(c.viewShown);
    QCursor::setPos(view->mapToGlobal(c.pointer));

    manager->slotOpenFile(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")),
                          QColor(Qt::white));
    ASSERT_EQ(manager->state, OperationManager::ImportPlacement);
    ASSERT_TRUE(manager->importer);
    ASSERT_EQ(manager->importer->getModels().size(), 1);
    Model3D* model = manager->importer->getModels().front();
    EXPECT_EQ(model->isVisible(), c.modelShown);
    if (c.modelShown) {
        EXPECT_TRUE(scene->needsRepaint());
        const QImage opened = frame();
        model->setVisible(false);
        const QImage withoutModel = frame();
        model->setVisible(true);
        EXPECT_GT(changedAround(withoutModel, opened, c.pointer, 2), 0);
        const Vec3 placed = model->translation;
        manager->mouseMove(c.pointer.x(), kViewHeight - c.pointer.y());
        EXPECT_EQ(model->translation, placed);
    } else {
        manager->mouseMove(kViewWidth / 2, kViewHeight / 2);
        EXPECT_TRUE(model->isVisible());
    }

    manager->mouseRelease(kViewWidth / 2, kViewHeight / 2, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(manager->state, OperationManager::Idle);
    EXPECT_TRUE(model->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, OpenAtPointerGL,
    ::testing::Values(PointerCase {"OverTheView", QPoint(200, 80), true, true},
                      PointerCase {"OverTheViewsCorner", QPoint(2, kViewHeight - 3), true, true},
                      PointerCase {"LeftOfTheView", QPoint(-30, 80), true, false},
                      PointerCase {"BelowTheView", QPoint(200, kViewHeight + 5), true, false},
                      PointerCase {"OverAHiddenView", QPoint(200, 80), false, false}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return info.param.name; });
