#include "plugins/scenegraph/MainRenderWidget.h"

#include "common/savefile/WholeFile.h"
#include "common/view/GlewSupport.h"
#include "common/widgets3d/GlutSupport.h"
#include "common/widgets3d/SceneCubeWidget.h"
#include "plugins/scenegraph/SceneGraphNode.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>

namespace ZEL {
namespace GUI {

MainRenderWidget::MainRenderWidget(SceneGraph::SceneGraphNode* node, QWidget* parent)
    : QOpenGLWidget(parent), node(node)
{
    connect(node, &SceneGraph::SceneGraphNode::onUpdate, this,
            static_cast<void (QWidget::*)()>(&QWidget::update));
    setMouseTracking(true);
    QSurfaceFormat fmt = format();
    fmt.setSamples(4);
    setFormat(fmt);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

MainRenderWidget::~MainRenderWidget() = default;

bool MainRenderWidget::saveViewImage(const QString& path)
{
    // grabFramebuffer makes the context current and reads the widget's own
    // framebuffer, whatever its row padding.
    const QImage picture = grabFramebuffer();
    if (picture.isNull())
        return false;
    // Encoded in memory, then written whole: a failed write keeps an
    // earlier picture of that name.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, format.constData()))
        return false;
    return WholeFile::save(path, bytes);
}

void MainRenderWidget::mousePressEvent(QMouseEvent* e)
{
    if (cubeOverlay && e->button() == Qt::LeftButton)
        cubeOverlay->mousePress(e->x(), height() - e->y());
    node->dispatchMousePress(e->x(), height() - e->y(), static_cast<int>(e->button()),
                             static_cast<int>(e->modifiers()));
    update();
}

void MainRenderWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (cubeOverlay && e->button() == Qt::LeftButton)
        cubeOverlay->mouseRelease(e->x(), height() - e->y());
    node->dispatchMouseRelease(e->x(), height() - e->y(), static_cast<int>(e->button()),
                               static_cast<int>(e->modifiers()));
    update();
}

void MainRenderWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (cubeOverlay)
        cubeOverlay->mouseMove(e->x(), height() - e->y());
    node->dispatchMouseMove(e->x(), height() - e->y());
    update();
}

void MainRenderWidget::wheelEvent(QWheelEvent* e)
{
    float delta = static_cast<float>(e->angleDelta().y());
    node->dispatchWheel(&delta);
    update();
}

void MainRenderWidget::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    // A key no handler uses goes on to the hosting dialog, so Escape still
    // closes it while the view holds the focus.
    if (!node->dispatchKeyPress(key, static_cast<int>(e->modifiers())))
        e->ignore();
    update();
}

void MainRenderWidget::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        emit signalDofocus();
    int key = e->key();
    node->dispatchKeyRelease(key, static_cast<int>(e->modifiers()));
    // Let the dialog see the key as well.
    e->ignore();
    update();
}

void MainRenderWidget::leaveEvent(QEvent*)
{
    node->dispatchLeave();
    update();
}

void MainRenderWidget::showEvent(QShowEvent*)
{
    update();
}

void MainRenderWidget::hideEvent(QHideEvent*)
{
}

void MainRenderWidget::initializeGL()
{
    ensureGlew();
    ensureGlut();
    node->initializeGL();
}

void MainRenderWidget::resizeGL(int w, int h)
{
    node->dispatchResize(w, h);
}

void MainRenderWidget::paintGL()
{
    node->paint();
    if (cubeOverlay) {
        // The cube draws under identity matrices.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        cubeOverlay->draw();
    }
}

}  // namespace GUI
}  // namespace ZEL
