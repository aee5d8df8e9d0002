/*
 * Hosts a scene in a Qt OpenGL widget through RenderWidget and asks for a compatibility profile,
 * because the scene draws with fixed-function calls. Mouse buttons are mapped to trackball codes,
 * with y measured from the bottom. When the context is invalid or is a core profile, onUnavailable
 * is called and resizing and painting do nothing.
 */
#include "app/print/GCodeViewWidget.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

namespace {

// The trackball's code of a mouse button: left 1, right 2, middle 4; 0 for
// any other button.
int trackballButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

QGLFormat GCodeViewWidget::compatibilityFormat()
{
    QGLFormat format = QGLFormat::defaultFormat();
    format.setProfile(QGLFormat::CompatibilityProfile);
    return format;
}

GCodeViewWidget::GCodeViewWidget(QWidget* parent) : ZEL::RenderWidget(owned.get(), parent)
{
    setFormat(compatibilityFormat());
    // The retract button may be absent, so it is hidden only when it exists.
    if (retractButton())
        retractButton()->hide();
}

GCodeViewWidget::~GCodeViewWidget() = default;

void GCodeViewWidget::mousePressEvent(QMouseEvent* e)
{
    // Qt measures y from the top and the scene measures it from the bottom, so y is flipped
    // against the widget height. Unmapped buttons still trigger a repaint.
    if (const int button = trackballButton(e->button()))
        scene->mousePress(e->x(), height() - e->y(), button, 0);
    update();
}

void GCodeViewWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (const int button = trackballButton(e->button()))
        scene->mouseRelease(e->x(), height() - e->y(), button, 0);
    update();
}

void GCodeViewWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click is handled as one more press.
    mousePressEvent(e);
}

void GCodeViewWidget::wheelEvent(QWheelEvent* e)
{
    // Only the direction is used, giving a fixed step of 0.1. A zero vertical delta, such as a
    // horizontal scroll, gives -0.1.
    float step = e->angleDelta().y() > 0 ? 0.1f : -0.1f;
    scene->wheel(&step);
    update();
}

void GCodeViewWidget::initializeGL()
{
    // Usable only with a valid widget and context that is not a core profile, since a core profile
    // lacks the fixed-function calls the scene uses.
    glUsable = isValid() && context()->isValid()
               && format().profile() != QGLFormat::CoreProfile;
    if (!glUsable) {
        if (onUnavailable)
            onUnavailable();
        return;
    }
    ZEL::RenderWidget::initializeGL();
}

void GCodeViewWidget::resizeGL(int w, int h)
{
    if (glUsable)
        ZEL::RenderWidget::resizeGL(w, h);
}

void GCodeViewWidget::paintGL()
{
    if (!glUsable)
        return;
    // Set again before each frame.
    scene->alternateBackground = 1;
    ZEL::RenderWidget::paintGL();
}
