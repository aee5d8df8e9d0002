/*
 * Paints a translucent grey pie from the last pos and total given to setProgress(), which repaints
 * at once. The widget lets mouse events through to what lies beneath.
 */
#include "app/online/ProgressPieWidget.h"

#include <QPainter>

namespace ZEL::Warehouse {

ProgressPieWidget::ProgressPieWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressPieWidget::setProgress(qint64 p, qint64 t)
{
    pos = p;
    total = t;
    update();
}

int ProgressPieWidget::spanAngle() const
{
    // The +1 keeps a zero total from dividing by zero. Pos 0 of 100 gives about 5754 (nearly a
    // full disc); 100 of 100 gives 51.
    return int((1.0 - (double(pos) + 0.1) / (double(total) + 1.0)) * 360 * 16);
}

void ProgressPieWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor grey(200, 200, 200, 127);
    p.setBrush(grey);
    p.setPen(grey);
    const int side = width() - 30;
    p.drawPie(QRect(15, 5, side, side), 0, spanAngle());
}

}  // namespace ZEL::Warehouse
