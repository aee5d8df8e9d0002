#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

#include <QWidget>

namespace ZEL {
namespace Curvalio {

class CurvalioWidget;
class FiguresManager;

// The drawing surface of the curve editor: an optional background picture, a
// grid, the revolution axis in rotate mode and the figures. Mouse events go
// to the figures manager. The vertical line x = centreX() splits the canvas;
// the side of the last creation press decides which edge a moved profile may
// not cross (one begun on the left half cannot be pushed past the right
// edge, and the other way round), and a figure begun exactly on the centre
// line is never completed.
class CanvasWidget : public QWidget {
    Q_OBJECT

public:
    CanvasWidget(FiguresManager* manager, CurvalioWidget* editor);

    // (int)((width + 0.5) * 0.5).
    int centreX() const;

    // The major grid: whole 100-px cells over 90 % of the canvas, centred on
    // the centre line, its top at y = 40.
    QRect majorGrid() const;

    // 0 none yet, 1 left of the centre line, 2 right of it, 3 on it.
    int pressSide() const { return pressSideValue; }
    void setPressSide(int side) { pressSideValue = side; }

    // 0 no picture, 1 the picture follows the mouse, 2 placed.
    int pictureState() const { return pictureStateValue; }
    void setPictureState(int state) { pictureStateValue = state; }
    QPoint pictureCorner() const { return QPoint(pictureX, pictureY); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void drawGrid(QPainter& painter);
    // The first figure's drawn points, or empty when there is no figure.
    CurvePoints firstFigurePoints() const;

    FiguresManager* manager;
    CurvalioWidget* editor;
    int pressSideValue = 0;
    int lastX = 0;
    int lastY = 0;
    bool armed = true;
    CurvePoint maxCorner;
    CurvePoint minCorner;
    int pictureX = 0;
    int pictureY = 0;
    int pictureStateValue = 0;
};

}  // namespace Curvalio
}  // namespace ZEL
