/*
 * Ties a Qt OpenGL widget to a Scene. The constructor asks for a multisampled format, starts a
 * timer at the scene's interval and builds a masked retract button. Qt's GL callbacks and input
 * events go straight to the scene, with y flipped to count from the bottom. After each input or
 * tick, the scene's answer decides whether updateGL() paints at once.
 */
#include "common/view/RenderWidget.h"

#include "common/view/GlewSupport.h"
#include "common/view/GlxWindowBackground.h"
#include "common/view/Scene.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPolygon>
#include <QPushButton>
#include <QRegion>
#include <QTimerEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace ZEL {

namespace {

constexpr int kRetractWidth = 12;
constexpr int kRetractHeight = 50;

QGLFormat multisampleFormat()
{
    QGLFormat format;
    format.setSampleBuffers(true);
    format.setSamples(RenderWidget::kSamples);
    return format;
}

}  // namespace

RenderWidget::RenderWidget(Scene* scene, QWidget* /*parent*/)
    : QGLWidget(multisampleFormat()),
      scene(scene),
      text(QStringLiteral("Hello World!")),
      retract(nullptr)
{
    setObjectName(QStringLiteral("RenderWidget"));
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);

    // The interval is read once here, so a later change in the scene does not reach the running
    // timer.
    startTimer(scene->timerInterval(), Qt::CoarseTimer);

    retract = new QPushButton(this);
    retract->setAutoDefault(false);
    retract->setFixedSize(kRetractWidth, kRetractHeight);
    retract->setIcon(QIcon(QStringLiteral(":/toolbox/retract")));
    retract->setIconSize(QSize(kRetractWidth, kRetractHeight));
    // A tab that narrows from 48 pixels at its right edge to 30 at its left.
    QPolygon tab;
    tab << QPoint(12, 49) << QPoint(1, 40) << QPoint(1, 10) << QPoint(12, 1);
    // The mask also limits the button's clicks to the tab's shape.
    retract->setMask(QRegion(tab, Qt::OddEvenFill));
}

RenderWidget::~RenderWidget() = default;

QPushButton* RenderWidget::retractButton() const
{
    return retract;
}

void RenderWidget::slot_update()
{
    update();
}

void RenderWidget::slot_changeText(QString t)
{
    text = t;
}

void RenderWidget::repaintAfterInput()
{
    // updateGL() paints at once, unlike update(), which only schedules a paint event.
    if (scene->repaintAfterInput())
        updateGL();
}

void RenderWidget::timerEvent(QTimerEvent*)
{
    scene->timerTick();
    if (scene->needsRepaint())
        updateGL();
}

void RenderWidget::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::OtherFocusReason);
    emit mousePressed();
    // Example: in a 600-pixel-high view, a press at Qt y 0 (the top row) reaches the scene as y
    // 600.
    scene->mousePress(e->x(), height() - e->y(), static_cast<int>(e->button()),
                      static_cast<int>(e->modifiers()));
    repaintAfterInput();
}

void RenderWidget::mouseReleaseEvent(QMouseEvent* e)
{
    scene->mouseRelease(e->x(), height() - e->y(), static_cast<int>(e->button()),
                        static_cast<int>(e->modifiers()));
    repaintAfterInput();
}

void RenderWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    scene->mouseDoubleClick(e->x(), height() - e->y(), static_cast<int>(e->button()),
                            static_cast<int>(e->modifiers()));
    repaintAfterInput();
}

void RenderWidget::mouseMoveEvent(QMouseEvent* e)
{
    scene->mouseMove(e->x(), height() - e->y());
    repaintAfterInput();
}

void RenderWidget::wheelEvent(QWheelEvent* e)
{
    // The dominant direction's angle delta (120 per notch).
    const QPoint angle = e->angleDelta();
    // A tie goes to y. Example: (30, -120) gives -120.
    float delta = static_cast<float>(std::abs(angle.x()) > std::abs(angle.y()) ? angle.x()
                                                                               : angle.y());
    scene->wheel(&delta);
    repaintAfterInput();
}

void RenderWidget::keyReleaseEvent(QKeyEvent* e)
{
    int key = e->key();
    scene->keyRelease(&key, static_cast<int>(e->modifiers()));
    repaintAfterInput();
}

void RenderWidget::initializeGL()
{
    // The entry points are loaded before the scene makes its first GL call.
    ensureGlew();
    scene->initializeGL();
}

void RenderWidget::resizeGL(int w, int h)
{
    setWindowSystemBackground();
    scene->resizeGL(w, h);
    // Centred vertically by (height - 56) / 2, truncated; a 600-pixel-high view puts it at y 272
    // against the right edge.
    retract->move(width() - kRetractWidth, static_cast<int>((height() - 56) * 0.5));
    update();
}

void RenderWidget::setWindowSystemBackground()
{
    const WId window = winId();
    // backgroundWindow changes only on success. A failed attempt is tried again at the next
    // resize, and a new native window gets the background anew.
    if (window == backgroundWindow
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (setCurrentGlxWindowBackground(window, Scene::kBackground[0], Scene::kBackground[1],
                                      Scene::kBackground[2]))
        backgroundWindow = window;
}

void RenderWidget::paintGL()
{
    scene->paintGL();
}

}  // namespace ZEL
