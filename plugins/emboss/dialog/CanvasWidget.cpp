/*
 * Keeps a path and its decoded picture together and draws the picture scaled uniformly from the
 * top left.
 */
#include "plugins/emboss/dialog/CanvasWidget.h"

#include <QPainter>

#include <algorithm>

namespace ZEL {

CanvasWidget::CanvasWidget(int side, QWidget* parent) : QWidget(parent), side(side)
{
    setMouseTracking(true);
}

void CanvasWidget::setPicture(const QString& imagePath, const QImage& shown)
{
    path = imagePath;
    // A picture without a path is dropped, so the widget shows nothing.
    picture = path.isEmpty() ? QImage() : shown;
    update();
}

QRect CanvasWidget::pictureRect() const
{
    if (path.isEmpty() || picture.isNull())
        return QRect();
    // The scale comes from the larger side, e.g. side 300 and a 600x400 picture give 0.5 and a
    // 300x200 rectangle; the int casts truncate.
    const double b = static_cast<double>(side) / std::max(picture.width(), picture.height());
    return QRect(0, 0, static_cast<int>(picture.width() * b),
                 static_cast<int>(picture.height() * b));
}

void CanvasWidget::paintEvent(QPaintEvent*)
{
    const QRect target = pictureRect();
    // With nothing loaded, the widget is left unpainted.
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

}  // namespace ZEL
