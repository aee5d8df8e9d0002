#include "CurveEditorTestSupport.h"

#include "plugins/lathe/curveeditor/CanvasWidget.h"
#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"
#include "tests/support/NonRegularFiles.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace CurveEditorTest;
using namespace ZEL::Curvalio;

namespace {

class Canvas : public ::testing::Test {
protected:
    Canvas()
    {
        editor.resize(1000, 600 + 102);
        editor.canvasWidget()->setFixedSize(1000, 600);
        editor.show();
        editor.layout()->activate();
    }

    void send(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(x, y), type == QEvent::MouseMove ? Qt::NoButton : button,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &event);
    }
    void drag(QPoint from, QPoint to)
    {
        send(QEvent::MouseButtonPress, from.x(), from.y());
        send(QEvent::MouseMove, to.x(), to.y());
        send(QEvent::MouseButtonRelease, to.x(), to.y());
    }
    void repaint()
    {
        // Painting computes the figures' drawn points.
        canvas()->grab();
    }
    CanvasWidget* canvas() { return editor.canvasWidget(); }
    FiguresManager* manager() { return editor.figuresManager(); }

    AppDirScope appDir;
    CurvalioWidget editor;
};

}  // namespace

TEST_F(Canvas, GridAndCentreLine)
{
    EXPECT_EQ(canvas()->size(), QSize(1000, 600));
    EXPECT_EQ(canvas()->centreX(), 500);
    EXPECT_EQ(canvas()->majorGrid(), QRect(50, 40, 900, 500));
}

TEST_F(Canvas, PressSideDecidesWhetherAFigureCompletes)
{
    manager()->setFigureType(1);
    drag({500, 100}, {600, 200});  // exactly on the centre line
    EXPECT_EQ(canvas()->pressSide(), 3);
    EXPECT_TRUE(manager()->figures().isEmpty());
    drag({100, 100}, {200, 200});
    EXPECT_EQ(canvas()->pressSide(), 1);
    ASSERT_EQ(manager()->figures().size(), 1);
    drag({700, 100}, {800, 200});
    EXPECT_EQ(canvas()->pressSide(), 2);
    EXPECT_EQ(manager()->figures().size(), 2);
}

TEST_F(Canvas, MovedProfileStopsAtTheFarEdge)
{
    manager()->setFigureType(1);
    drag({100, 100}, {900, 200});  // begun left of the centre line
    repaint();
    manager()->setEditMode(1);
    auto right = [&] { return manager()->figures()[0]->controlPoints()[1].x(); };
    send(QEvent::MouseButtonPress, 500, 150);
    ASSERT_EQ(manager()->mode(), 1);
    for (int x : {560, 640}) {
        send(QEvent::MouseMove, x, 150);
        repaint();
    }
    EXPECT_EQ(right(), 1040);  // the drawn points passed the right edge
    for (int x : {700, 800}) {
        send(QEvent::MouseMove, x, 150);
        repaint();
    }
    EXPECT_EQ(right(), 1040);  // the move ended there
    send(QEvent::MouseButtonRelease, 800, 150);
    // Moving back to the left is allowed at once.
    send(QEvent::MouseButtonPress, 900, 150);
    send(QEvent::MouseMove, 850, 150);
    EXPECT_EQ(right(), 990);
}

// The mirror case: a profile begun right of the centre line, moved left
// until it touches the left edge; the rest of that stroke is dropped, and a
// stroke back to the right moves it again.
TEST_F(Canvas, MovedProfileStopsAtTheLeftEdge)
{
    manager()->setFigureType(1);
    drag({900, 100}, {100, 200});  // begun right of the centre line
    EXPECT_EQ(canvas()->pressSide(), 2);
    repaint();
    manager()->setEditMode(1);
    auto left = [&] { return manager()->figures()[0]->controlPoints()[1].x(); };
    send(QEvent::MouseButtonPress, 500, 150);
    ASSERT_EQ(manager()->mode(), 1);
    for (int x : {440, 360}) {
        send(QEvent::MouseMove, x, 150);
        repaint();
    }
    EXPECT_EQ(left(), -40);  // the drawn points passed the left edge
    for (int x : {300, 200}) {
        send(QEvent::MouseMove, x, 150);
        repaint();
    }
    EXPECT_EQ(left(), -40);  // the stroke ended there
    send(QEvent::MouseButtonRelease, 200, 150);
    EXPECT_EQ(left(), -40);  // and its release is not passed on
    // Moving back to the right is allowed at once.
    send(QEvent::MouseButtonPress, 100, 150);
    send(QEvent::MouseMove, 150, 150);
    EXPECT_EQ(left(), 10);
}

TEST_F(Canvas, EditPressWithoutFiguresDoesNothing)
{
    manager()->setEditMode(1);
    send(QEvent::MouseButtonPress, 100, 100);
    EXPECT_EQ(manager()->highlighted(), -1);
    EXPECT_EQ(manager()->mode(), 1);
}

TEST_F(Canvas, PictureFollowsTheMouseUntilReleased)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    QImage wide(2400, 600, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    ASSERT_TRUE(wide.save(path));

    EXPECT_FALSE(editor.loadPicture(dir.filePath("missing.png")));
    for (const auto& other : nonRegularFiles(dir.path(), QStringLiteral("png")))
        EXPECT_FALSE(editor.loadPicture(other.second)) << other.first.toStdString();
    EXPECT_EQ(canvas()->pictureState(), 0);
    EXPECT_EQ(editor.pictureSize(), QSize(0, 0));

    ASSERT_TRUE(editor.loadPicture(path));
    EXPECT_EQ(canvas()->pictureState(), 1);
    EXPECT_EQ(editor.picture().size(), QSize(1000, 250));
    EXPECT_EQ(editor.pictureSize(), QSize(1000, 250));

    manager()->setFigureType(1);
    drag({100, 100}, {200, 200});  // placing the picture, no figure
    EXPECT_TRUE(manager()->figures().isEmpty());
    EXPECT_EQ(canvas()->pictureState(), 2);
    EXPECT_EQ(canvas()->pictureCorner(), QPoint(200, 200));
    // A failed load afterwards leaves the canvas's picture state, but no
    // picture to show, at the size given.
    EXPECT_FALSE(editor.loadPicture(dir.filePath("missing.png")));
    EXPECT_EQ(canvas()->pictureState(), 2);
    EXPECT_TRUE(editor.picture().isNull());
    EXPECT_EQ(editor.pictureSize(), QSize(0, 0));
    EXPECT_FALSE(editor.loadPicture(dir.filePath("missing.png"), QSize(30, 20)));
    EXPECT_EQ(editor.pictureSize(), QSize(30, 20));
}
