#include "app/print/GCodeViewWidget.h"

#include <QPushButton>

QGLFormat GCodeViewWidget::compatibilityFormat()
{
    QGLFormat format = QGLFormat::defaultFormat();
    format.setProfile(QGLFormat::CompatibilityProfile);
    return format;
}

GCodeViewWidget::GCodeViewWidget(QWidget* parent) : ZEL::RenderWidget(owned.get(), parent)
{
    setFormat(compatibilityFormat());
    if (retractButton())
        retractButton()->hide();
}

GCodeViewWidget::~GCodeViewWidget() = default;

void GCodeViewWidget::initializeGL()
{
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
    scene->alternateBackground = 1;
    ZEL::RenderWidget::paintGL();
}
