#include "app/print/GCodeViewWidget.h"

#include <QPushButton>

GCodeViewWidget::GCodeViewWidget(QWidget* parent) : ZEL::RenderWidget(owned.get(), parent)
{
    if (retractButton())
        retractButton()->hide();
}

GCodeViewWidget::~GCodeViewWidget() = default;

void GCodeViewWidget::paintGL()
{
    scene->alternateBackground = 1;
    ZEL::RenderWidget::paintGL();
}
