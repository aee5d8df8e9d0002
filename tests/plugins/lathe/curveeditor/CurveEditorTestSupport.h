#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace CurveEditorTest {

using ZEL::Curvalio::CurvePoint;
using ZEL::Curvalio::CurvePoints;
using ZEL::Curvalio::Figure;

inline CurvePoint pt(double x, double y)
{
    return CurvePoint(x, y, 0.0);
}

// Draws the figure once on a scratch image, which computes its drawn points
// and drag box; returns the image.
inline QImage drawOnce(Figure& figure, bool selected = false, QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    figure.draw(&painter, selected, figure.lineColor(), figure.fillColor(), QColor(255, 0, 0));
    return image;
}

// Makes the application folder the working directory for the lifetime of the
// object, as the program does, so relative data paths resolve.
class AppDirScope {
public:
    AppDirScope() : saved(QDir::currentPath()) { QDir::setCurrent(QStringLiteral(TARVO_APP_DIR)); }
    ~AppDirScope() { QDir::setCurrent(saved); }

private:
    QString saved;
};

}  // namespace CurveEditorTest
