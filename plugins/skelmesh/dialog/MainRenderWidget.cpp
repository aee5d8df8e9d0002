/*
 * Shows the skeleton scene node in a Qt OpenGL view. The GL setup, resize and paint callbacks go
 * to the node, mouse and wheel input goes to the node's handlers, and key releases go to the
 * operation manager; each event then asks for a repaint. After the node has painted, the status
 * text is copied into the frame as pixels. A replay that the manager starts runs on a timer held
 * here, which asks the manager for one step per tick until it reports the end.
 */
#include <GL/glew.h>

#include "plugins/skelmesh/dialog/MainRenderWidget.h"

#include "plugins/skelmesh/core/ProgressTool.h"
#include "plugins/skelmesh/editing/OperationManager.h"
#include "plugins/skelmesh/view/SkeletonBallsNode.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

namespace ZEL {
namespace GUI {

MainRenderWidget::MainRenderWidget(SceneGraph::SkeletonBallsNode* node_, BMesh::OperationManager* manager_,
                                   QWidget* parent)
    : QOpenGLWidget(parent), node(node_), manager(manager_)
{
    setMouseTracking(true);
    // The manager's current text is read here because anything it emitted before this widget
    // existed was never received.
    renderText = manager->renderText();
    if (!ProgressTool::current())
        new ProgressTool(this);
    // Any change the node announces schedules a repaint; update() is queued, so several changes
    // before the next frame give a single paint.
    connect(node, &SceneGraph::SceneGraphNode::onUpdate, this, [this] { update(); });
    connect(manager, &BMesh::OperationManager::signalStartReplay, this, &MainRenderWidget::slotStartReplay);
}

MainRenderWidget::~MainRenderWidget()
{
    if (replayTimerId >= 0)
        killTimer(replayTimerId);
}

void MainRenderWidget::slotSetRenderText(QString text)
{
    renderText = text;
}

void MainRenderWidget::slotStartReplay()
{
    // A second start while a replay runs keeps the running timer and its counter.
    if (replayTimerId < 0)
        replayTimerId = startTimer(500, Qt::CoarseTimer);
}

void MainRenderWidget::replayTick()
{
    // The counter is read before it grows, so the first tick is step 0 (the base is restored) and
    // tick k applies record k - 1; with 3 records, ticks 0 to 3 succeed and tick 4 ends the
    // replay.
    const int n = replayCounter++;
    if (!manager->replayStep(n, true)) {
        if (replayTimerId >= 0)
            killTimer(replayTimerId);
        // Both are reset so replayRunning() turns false and the next replay starts again at step
        // 0.
        replayTimerId = -1;
        replayCounter = 0;
    }
    update();
}

void MainRenderWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == replayTimerId)
        replayTick();
    else
        QOpenGLWidget::timerEvent(event);
}

void MainRenderWidget::initializeGL()
{
    node->initializeGL();
}

void MainRenderWidget::resizeGL(int w, int h)
{
    node->resize(w, h);
}

void MainRenderWidget::paintGL()
{
    node->paint();
    // With depth testing off, the scene cannot hide the text; it is switched back on afterwards.
    glDisable(GL_DEPTH_TEST);
    drawRenderText();
    glEnable(GL_DEPTH_TEST);
}

void MainRenderWidget::drawRenderText()
{
    // The text is painted into a picture and copied into the frame with
    // its baseline 12 pixels above the bottom edge: a QPainter on the view
    // itself is not available on every platform plug-in.
    if (renderText.isEmpty())
        return;
    QFont font;
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    // The RGBA8888 layout is the byte order glDrawPixels reads as GL_RGBA with GL_UNSIGNED_BYTE.
    QImage picture(metrics.horizontalAdvance(renderText) + 2, metrics.height(), QImage::Format_RGBA8888);
    picture.fill(Qt::transparent);
    {
        // The painter is scoped so it finishes drawing before the image is mirrored and read.
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), renderText);
    }
    // QImage stores the top row first while glDrawPixels takes the bottom row first, so the
    // picture is flipped vertically.
    picture = picture.mirrored();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width(), 0, height(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The raster position is the picture's bottom-left corner; with a descent of 5 pixels it is y
    // = 7, which puts the baseline at 12.
    glRasterPos2i(10, 12 - metrics.descent());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(picture.width(), picture.height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.constBits());
    // Both matrices are restored, and the matrix mode is left at the model-view.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void MainRenderWidget::mousePressEvent(QMouseEvent* event)
{
    node->dispatchMousePress(event->x(), height() - event->y(), int(event->button()), int(event->modifiers()));
    update();
}

void MainRenderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    node->dispatchMouseRelease(event->x(), height() - event->y(), int(event->button()), int(event->modifiers()));
    update();
}

void MainRenderWidget::mouseMoveEvent(QMouseEvent* event)
{
    node->dispatchMouseMove(event->x(), height() - event->y());
    update();
}

void MainRenderWidget::wheelEvent(QWheelEvent* event)
{
    float delta = float(event->angleDelta().y());
    node->dispatchWheel(&delta);
    update();
}

void MainRenderWidget::keyPressEvent(QKeyEvent* event)
{
    // The view uses no key presses: they go on to the dialog (Escape closes
    // it while the view holds the focus).
    event->ignore();
    update();
}

void MainRenderWidget::keyReleaseEvent(QKeyEvent* event)
{
    manager->keyReleased(event->key(), int(event->modifiers()));
    update();
}

void MainRenderWidget::showEvent(QShowEvent*)
{
    update();
}

}  // namespace GUI
}  // namespace ZEL
