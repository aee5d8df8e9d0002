// What the screen shows where a view grows over its neighbours, from the
// resize until the view's next frame: never a neighbour's pixels.

#include "common/view/RenderWidget.h"

#include "support/DisplayHold.h"
#include "support/GLRequired.h"
#include "support/OffscreenGL.h"

#include "common/view/Scene.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace {

// This executable puts its windows on the X display's screen when there is
// one (set before the test main makes the application, which otherwise
// chooses the offscreen platform). Qt's xcb platform ends the process when
// it cannot connect, also while the build lists the tests.
[[maybe_unused]] const bool onScreenAsked = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                            && localXServerAnswers()
                                            && qputenv("QT_QPA_PLATFORM", "xcb");

// Everything round the view is drawn in this colour, which the view never
// shows; the view's frames are a plain blue, unlike the plain background
// of the scenes.
const QColor kMarker(255, 0, 255);
const QColor kPicture(0, 0, 255);
const QColor kBackground(ZEL::Scene::kBackground[0], ZEL::Scene::kBackground[1],
                         ZEL::Scene::kBackground[2]);

// Paints its frames in kPicture and, while watched, takes a picture of the
// screen as each frame begins, before it draws anything: what stays on
// screen for as long as a slow frame takes.
class ScreenWatchingScene : public ZEL::Scene {
public:
    void paintBackground() override
    {
        glClearColor(kPicture.redF(), kPicture.greenF(), kPicture.blueF(), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void paintGL() override
    {
        ++paints;
        if (watch)
            seen.push_back(watch());
        Scene::paintGL();
    }
    void draw() override { }
    // No frames on the timer: every frame watched comes from the growth.
    bool needsRepaint() override { return false; }

    std::function<QImage()> watch;
    std::vector<QImage> seen;
    int paints = 0;
};

QWidget* markerFiller()
{
    auto* filler = new QWidget;
    QPalette palette = filler->palette();
    palette.setColor(QPalette::Window, kMarker);
    filler->setPalette(palette);
    filler->setAutoFillBackground(true);
    return filler;
}

// The points of the area in the picture that have the colour.
int pixelsOf(const QColor& colour, const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                ++count;
    return count;
}

}  // namespace

// The view sits as in the main window: beside a side bar and above a status
// strip, each across a 1-pixel splitter handle, all three in the marker
// colour. Qt makes the neighbours of the view's native window native
// windows too, and a thin handle's window reaches a few pixels over the
// view's edge.
TEST(RenderWidgetGrowth, UncoveredPartsNeverShowTheNeighboursPixels)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "watches the screen of an X display (run under Xvfb)";
    if (!OffscreenGL::available())
        SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context available");

    QWidget window;
    window.setStyleSheet(QStringLiteral("QSplitter::handle { background: #ff00ff; }"));
    auto* rows = new QSplitter(Qt::Vertical);
    auto* columns = new QSplitter(Qt::Horizontal);
    ScreenWatchingScene scene;
    auto* view = new ZEL::RenderWidget(&scene);
    // The retract button takes the window's colours: keep the marker off.
    view->setPalette(QPalette(Qt::gray));
    columns->addWidget(view);
    QWidget* side = markerFiller();
    side->setFixedWidth(40);
    columns->addWidget(side);
    rows->addWidget(columns);
    QWidget* bottom = markerFiller();
    bottom->setFixedHeight(20);
    rows->addWidget(bottom);
    for (QSplitter* splitter : {rows, columns})
        splitter->setHandleWidth(1);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows);
    window.resize(160, 120);
    window.show();
    if (!waitFor([&] { return scene.paints > 0; }) || !view->isValid())
        SKIP_OR_FAIL_WITHOUT_GL("the GL widget got no OpenGL context");

    QScreen* screen = window.screen();
    const auto grab = [&] {
        return screen->grabWindow(window.winId(), 0, 0, window.width(), window.height()).toImage();
    };
    const auto viewArea = [&] { return QRect(view->mapTo(&window, QPoint()), view->size()); };
    // The view's picture at its full size, except the retract button at its
    // right edge.
    const auto pictureShown = [&] {
        const QRect area = viewArea().adjusted(0, 0, -12, 0);
        return pixelsOf(kPicture, grab(), area) == area.width() * area.height();
    };
    ASSERT_TRUE(waitFor(pictureShown));
    ASSERT_GT(pixelsOf(kMarker, grab(), window.rect()), 0);

    // Wider, taller, both.
    for (const QSize size : {QSize(260, 120), QSize(260, 200), QSize(340, 280)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QRect before = viewArea();
        scene.seen.clear();
        scene.watch = grab;
        window.resize(size);
        ASSERT_TRUE(waitFor([&] {
            return viewArea().width() > before.width() || viewArea().height() > before.height();
        }));
        ASSERT_TRUE(waitFor(pictureShown));
        scene.watch = nullptr;
        ASSERT_FALSE(scene.seen.empty());
        // Every frame after the growth began with the grown view clear of
        // the neighbours' pixels, their old places included.
        for (const QImage& seen : scene.seen)
            EXPECT_EQ(pixelsOf(kMarker, seen, viewArea()), 0);
        // Before the first of them, the part the view gained showed the
        // scene's pale green (the retract button has moved into it).
        const QRect retract(view->retractButton()->mapTo(&window, QPoint()),
                            view->retractButton()->size());
        const QRegion gained = QRegion(viewArea()) - before - retract;
        ASSERT_FALSE(gained.isEmpty());
        for (const QRect& part : gained)
            EXPECT_EQ(pixelsOf(kBackground, scene.seen.front(), part),
                      part.width() * part.height());
    }
}
