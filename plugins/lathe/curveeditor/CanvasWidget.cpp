/*
 * Passes mouse input on to the figures manager and paints the background picture, grid, axis and
 * figures. While a picture follows the mouse (state 1), presses and moves only place it, and
 * release fixes it (state 2). In creation mode 0 a press records which side of the centre line it
 * fell on. Move mode 1 reuses that side to stop a drag of the first figure once its bounds reach
 * the opposite edge.
 */
#include "plugins/lathe/curveeditor/CanvasWidget.h"

#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ZEL {
namespace Curvalio {

CanvasWidget::CanvasWidget(FiguresManager* manager, CurvalioWidget* editor)
    : QWidget(editor), manager(manager), editor(editor)
{
    setMouseTracking(true);
    // Clicking the canvas takes the keyboard focus from the width boxes, so
    // the dialog's letter and Ctrl shortcuts work while drawing.
    setFocusPolicy(Qt::StrongFocus);
}

int CanvasWidget::centreX() const
{
    // Width 801 gives int(400.75) = 400, and width 800 also gives 400.
    return int((width() + 0.5) * 0.5);
}

CurvePoints CanvasWidget::firstFigurePoints() const
{
    const QList<FiguresManager::FigurePtr> figures = manager->figures();
    return figures.isEmpty() ? CurvePoints() : figures.first()->drawnPoints();
}

void CanvasWidget::mousePressEvent(QMouseEvent* event)
{
    const int x = event->pos().x(), y = event->pos().y();
    if (pictureStateValue == 1) {
        pictureX = x;
        pictureY = y;
        return;
    }
    if (manager->mode() == 0) {
        const double half = width() * 0.5;
        // On an 800-px canvas, x 399 gives 1, x 401 gives 2 and x 400 gives 3.
        pressSideValue = x < half ? 1 : (x > half ? 2 : 3);
        armed = true;
    }
    if (manager->mode() == 1) {
        // With no figures, a move-mode press is not passed on at all.
        if (manager->figures().isEmpty())
            return;
        lastX = x;
        lastY = y;
    }
    manager->mousePress(x, y, int(event->button()), int(event->modifiers()));
    update();
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->pos().x(), y = event->pos().y();
    if (pictureStateValue == 1) {
        pictureX = x;
        pictureY = y;
        update();
        return;
    }
    // Moves are handled only after a left or right press side is recorded. Side 0 or 3 only
    // repaints.
    if (pressSideValue == 1 || pressSideValue == 2) {
        if (manager->mode() != 1) {
            manager->mouseMove(x, y);
        } else {
            armed = true;
            const CurvePoints points = firstFigurePoints();
            if (points.isEmpty())
                return;
            if (pressSideValue == 1) {
                // Dragging stops once the figure's largest x is within 0.1 px of the right edge. A
                // step leftward (lastX >= x) re-arms it, so on an 800-px canvas a figure at 799.95
                // can still be pulled back.
                double maxX = points.first().x(), maxY = points.first().y();
                for (const CurvePoint& p : points) {
                    maxX = std::max(maxX, p.x());
                    maxY = std::max(maxY, p.y());
                }
                maxCorner = CurvePoint(maxX, maxY, 0.0);
                if (maxCorner.x() >= width() - 0.1)
                    armed = false;
                if (lastX >= x)
                    armed = true;
            } else {
                double minX = points.first().x(), minY = points.first().y();
                for (const CurvePoint& p : points) {
                    minX = std::min(minX, p.x());
                    minY = std::min(minY, p.y());
                }
                minCorner = CurvePoint(minX, minY, 0.0);
                // Mirror of the left-side rule: the lowest x may not reach 0.1, and moving right
                // re-arms.
                if (minCorner.x() <= 0.1)
                    armed = false;
                if (lastX <= x)
                    armed = true;
            }
            if (armed) {
                manager->mouseMove(x, y);
            } else {
                // The profile touches the edge it may not cross: end the move
                // here; the real release that follows is not passed on.
                manager->mouseRelease(x, y, int(event->button()), int(event->modifiers()));
                maxCorner = CurvePoint(0.0, 0.0, 0.0);
                minCorner = CurvePoint(double(width()), double(height()), 0.0);
            }
        }
        lastX = x;
        lastY = y;
    }
    update();
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const int x = event->pos().x(), y = event->pos().y();
    if (pictureStateValue == 1) {
        pictureX = x;
        pictureY = y;
        pictureStateValue = 2;
        return;
    }
    if (!armed)
        return;
    // A press exactly on the centre line (side 3) is never released to the manager, so that figure
    // is not completed.
    if (pressSideValue == 1 || pressSideValue == 2)
        manager->mouseRelease(x, y, int(event->button()), int(event->modifiers()));
    if (manager->mode() == 1) {
        maxCorner = CurvePoint(0.0, 0.0, 0.0);
        minCorner = CurvePoint(double(width()), double(height()), 0.0);
    }
    update();
}

void CanvasWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (pictureStateValue != 0) {
        // The picture is drawn at its corner at the editor's picture size, with a dotted blue
        // frame while it still follows the mouse.
        const QRect target(QPoint(pictureX, pictureY), editor->pictureSize());
        painter.drawImage(target, editor->picture());
        if (pictureStateValue == 1) {
            painter.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
            painter.drawRect(target);
        }
    }
    drawGrid(painter);
    if (editor->mode() == 1) {
        const int cx = centreX();
        painter.setPen(QPen(QBrush(Qt::red), 2, Qt::DashLine));
        painter.drawLine(cx, 2, cx, height() - 2);
    }
    QPen pen = editor->figurePen();
    // Width 5 is for the screen only; renderFigures uses 1 or 3.
    pen.setWidth(5);
    painter.setPen(pen);
    manager->drawAll(&painter, true);
}

QRect CanvasWidget::majorGrid() const
{
    // Width 950 gives 855, floored to 800. With centreX 475 the grid starts at x 75.
    const int gridW = int(std::floor(width() * 0.9 / 100.0)) * 100;
    const int gridH = int(std::floor(height() * 0.9 / 100.0)) * 100;
    return QRect(int(centreX() - gridW * 0.5), 40, gridW, gridH);
}

void CanvasWidget::drawGrid(QPainter& painter)
{
    const QRect grid = majorGrid();
    const int gridW = grid.width(), gridH = grid.height();
    const int halfW = int(gridW * 0.5);
    const int cx = centreX();
    const int left = grid.left();
    const int top = 40, bottom = gridH + 40;

    painter.setPen(QPen(QBrush(Qt::lightGray), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Major lines step 100 px out from the centre, so both halves line up with the axis.
    for (int k = 0; k <= halfW / 100; ++k) {
        painter.drawLine(cx - 100 * k, top, cx - 100 * k, bottom);
        painter.drawLine(cx + 100 * k, top, cx + 100 * k, bottom);
    }
    for (int k = 0; k <= gridH / 100; ++k)
        painter.drawLine(left, top + 100 * k, left + gridW, top + 100 * k);
    // Edges are drawn separately for a half width that is not a multiple of 100. For a grid width
    // of 900 the loop stops at ±400, and these lines draw ±450.
    painter.drawLine(cx - halfW, top, cx - halfW, bottom);
    painter.drawLine(cx + halfW, top, cx + halfW, bottom);

    painter.setPen(QPen(QBrush(Qt::lightGray), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    for (int k = 0; k <= halfW / 20; ++k) {
        painter.drawLine(cx - 20 * k, top, cx - 20 * k, bottom);
        painter.drawLine(cx + 20 * k, top, cx + 20 * k, bottom);
    }
    for (int k = 0; k <= gridH / 20; ++k)
        painter.drawLine(left, top + 20 * k, left + gridW, top + 20 * k);
}

}  // namespace Curvalio
}  // namespace ZEL
