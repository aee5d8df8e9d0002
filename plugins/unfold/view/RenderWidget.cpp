/*
 * Connects Qt's OpenGL widget to a Scene. GL set-up, resizing and painting are forwarded to it,
 * and every input event is passed on with y flipped to a bottom-left origin, followed by a
 * repaint. A coarse timer started in the constructor calls the scene's tick every tickInterval.
 * The overlay text is drawn after the scene, so it sits over the 3D view.
 */
#include "plugins/unfold/view/RenderWidget.h"

#include "plugins/unfold/view/Scene.h"

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace ZEL {

namespace {

QGLFormat multisampled()
{
    QGLFormat format;
    format.setSampleBuffers(true);
    format.setSamples(4);
    return format;
}

}  // namespace

RenderWidget::RenderWidget(std::shared_ptr<Scene> scene, QWidget* parent)
    : QGLWidget(multisampled(), parent), scene(std::move(scene))
{
    setMouseTracking(true);
    // The parameter named scene has been moved from, so the member is reached through this.
    startTimer(this->scene->tickInterval, Qt::CoarseTimer);
}

void RenderWidget::slot_update()
{
    update();
}

void RenderWidget::slot_changeText(const QString& overlay)
{
    text = overlay;
    update();
}

void RenderWidget::initializeGL()
{
    scene->initialize();
}

void RenderWidget::resizeGL(int width, int height)
{
    scene->resize(width, height);
}

void RenderWidget::paintGL()
{
    scene->paint();
    if (text.isEmpty())
        return;
    QFont font(QStringLiteral("Adobe 仿宋 Std R"));
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    // Lighting is turned off so that the flat grey colour, rather than the lit material, is what
    // the text shows in.
    glDisable(GL_LIGHTING);
    glColor4d(0.2, 0.2, 0.2, 0.6);
    // The text is right-aligned 9 pixels from the right edge: with width 540 and an advance of
    // 100, x = 431.
    renderText(width() - 9 - metrics.horizontalAdvance(text), height() - 9, text, font);
}

void RenderWidget::timerEvent(QTimerEvent*)
{
    scene->timerTick();
    update();
}

void RenderWidget::mouseMoveEvent(QMouseEvent* event)
{
    // With height 600, a click at the top (event y 0) arrives as y = 600.
    scene->mouseMove(event->x(), height() - event->y());
    update();
}

void RenderWidget::mousePressEvent(QMouseEvent* event)
{
    scene->mousePress(event->x(), height() - event->y(), static_cast<int>(event->buttons()),
                      static_cast<int>(event->modifiers()));
    update();
}

void RenderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    scene->mouseRelease(event->x(), height() - event->y(), static_cast<int>(event->buttons()),
                        static_cast<int>(event->modifiers()));
    update();
}

void RenderWidget::keyPressEvent(QKeyEvent* event)
{
    scene->keyPress(event->key(), static_cast<int>(event->modifiers()));
    update();
}

void RenderWidget::keyReleaseEvent(QKeyEvent* event)
{
    scene->keyRelease(event->key(), static_cast<int>(event->modifiers()));
    update();
}

void RenderWidget::wheelEvent(QWheelEvent* event)
{
    scene->wheel(static_cast<float>(event->angleDelta().y()));
    update();
}

}  // namespace ZEL
