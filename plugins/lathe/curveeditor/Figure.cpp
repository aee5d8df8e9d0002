/*
 * Implements the drawing and mouse handling shared by figures. draw asks the virtual fitToBox for
 * the screen polyline and keeps it along with a drag box 5 pixels around it. It then paints the
 * polyline with the closed, open or selected colour. Three handler sets share the pressed button,
 * modifiers, moving flag, grabbed point and move anchor. The create handlers add and place control
 * points, the drag handlers move the whole figure from inside the drag box, and the point handlers
 * move the control point nearest the press.
 */
#include "plugins/lathe/curveeditor/Figure.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace ZEL {
namespace Curvalio {

namespace {

CurvePoint at(int x, int y)
{
    return CurvePoint(double(x), double(y), 0.0);
}

}  // namespace

Figure::Figure() : fillColorValue(255, 236, 126, 200), lineColorValue(Qt::blue) {}

Figure::~Figure() = default;

void Figure::draw(QPainter* painter, bool selected, QColor closedColor, QColor openColor,
                  QColor selectedColor)
{
    // The colours are copies, so forcing alpha 200 leaves the caller's colours unchanged.
    closedColor.setAlpha(200);
    openColor.setAlpha(200);
    selectedColor.setAlpha(200);

    CurvePoints fitted;
    // A failed fit draws nothing and leaves the drag box from the previous draw.
    if (!fitToBox(fitted, -1))
        fitted.clear();
    drawnPointList = fitted;
    if (drawnPointList.isEmpty())
        return;

    double minX = drawnPointList[0].x(), minY = drawnPointList[0].y();
    double maxX = minX, maxY = minY;
    for (const CurvePoint& p : drawnPointList) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    // For example, points spanning x 10 to 110 and y 20 to 70 give a box at (5, 15) of size 110 x
    // 60.
    dragBox.setRect(int(minX) - 5, int(minY) - 5, int(maxX - minX) + 10, int(maxY - minY) + 10);

    QPen pen = painter->pen();
    const QPen saved = pen;
    pen.setWidth(closed ? closedPenWidth : openPenWidth);
    pen.setColor(selected ? selectedColor : (closed ? closedColor : openColor));
    painter->setPen(pen);

    QPolygon polygon;
    polygon.reserve(drawnPointList.size() + 1);
    for (const CurvePoint& p : drawnPointList)
        polygon << QPoint(int(p.x()), int(p.y()));
    // Only a finished closed figure gets the closing segment. While it is being created it stays
    // an open line.
    if (closed && finished)
        polygon << polygon.first();

    QPainterPath path;
    path.addPolygon(QPolygonF(polygon));
    if (filled && finished && closed)
        painter->fillPath(path, QBrush(openColor, Qt::SolidPattern));
    painter->drawPath(path);

    if (showControlPoints || selected) {
        for (const CurvePoint& c : controlPointList) {
            const int x = int(c.x());
            const int y = int(c.y());
            pen.setColor(Qt::blue);
            painter->setPen(pen);
            painter->drawEllipse(QRect(x - 3, y - 3, 6, 6));
            pen.setColor(Qt::white);
            painter->setPen(pen);
            painter->drawEllipse(QRect(x - 1, y - 1, 2, 2));
            painter->fillRect(QRect(x - 1, y - 1, 2, 2), Qt::white);
        }
        pen.setWidth(2);
        pen.setColor(QColor(100, 100, 100));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        if (dragBox.left() > 0 && dragBox.left() < 3000)
            painter->drawRect(QRect(QPoint(dragBox.left() + 2, dragBox.top() + 2),
                                    QPoint(dragBox.right() - 1, dragBox.bottom() - 1)));
    }
    // Restores the pen, so the caller's painter is left as it was.
    painter->setPen(saved);
}

int Figure::createMove(int x, int y)
{
    if (pressedButton == Qt::LeftButton && pressedModifiers == 0 && !controlPointList.isEmpty())
        controlPointList.last() = at(x, y);
    return 0;
}

int Figure::createPress(int x, int y, int button, int modifiers)
{
    // The first plain left press adds two points at the press. The first stays as the anchor and
    // the second follows the mouse through createMove. Each later press adds one more point.
    if (button == Qt::LeftButton && modifiers == 0) {
        if (controlPointList.isEmpty())
            controlPointList.append(at(x, y));
        controlPointList.append(at(x, y));
    }
    pressedButton = button;
    pressedModifiers = modifiers;
    return 0;
}

int Figure::createRelease(int, int, int button, int modifiers)
{
    pressedButton = 0;
    pressedModifiers = 0;
    // A plain left release finishes the figure and returns 1. Any other release returns 0 and
    // leaves it unfinished.
    if (button == Qt::LeftButton && modifiers == 0) {
        finished = true;
        return 1;
    }
    return 0;
}

int Figure::finishCreating()
{
    pressedButton = 0;
    pressedModifiers = 0;
    if (controlPointList.isEmpty())
        return 0;
    finished = true;
    return 1;
}

int Figure::dragMove(int x, int y)
{
    if (moving) {
        // Moves by the change since the last event, then resets the anchor. From (10, 10) to (15,
        // 12), the figure shifts by (5, 2).
        translate(at(x, y) - moveAnchor);
        moveAnchor = at(x, y);
    }
    return 0;
}

int Figure::dragPress(int x, int y, int button, int modifiers)
{
    // Uses the drag box from the latest draw, so a press outside it moves nothing.
    if (dragBoxContains(x, y)) {
        moveAnchor = at(x, y);
        moving = true;
    }
    pressedButton = button;
    pressedModifiers = modifiers;
    return 0;
}

int Figure::dragRelease(int, int, int, int)
{
    moving = false;
    pressedButton = 0;
    pressedModifiers = 0;
    return 0;
}

int Figure::pointMove(int x, int y)
{
    if (grabbedPoint != -1 && moving)
        setControlPoint(grabbedPoint, at(x, y));
    return 0;
}

int Figure::pointPress(int x, int y, int button, int modifiers)
{
    // Only a control point closer than 20 pixels is grabbed. Otherwise grabbedPoint is -1 and
    // pointMove does nothing.
    grabbedPoint = nearestControlPoint(at(x, y), 20.0);
    if (grabbedPoint != -1)
        moving = true;
    pressedButton = button;
    pressedModifiers = modifiers;
    return 0;
}

int Figure::pointRelease(int, int, int, int)
{
    moving = false;
    grabbedPoint = -1;
    pressedButton = 0;
    pressedModifiers = 0;
    return 0;
}

int Figure::nearestControlPoint(const CurvePoint& p, double limit) const
{
    int best = -1;
    double bestDistance = limit;
    for (int i = 0; i < controlPointList.size(); ++i) {
        const double d = (controlPointList[i] - p).length();
        // The comparison is strict, so a tie keeps the earlier index and a point exactly at limit
        // is not found.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

double Figure::distanceToControlPoints(const CurvePoint& p) const
{
    if (controlPointList.isEmpty())
        return 99999.0;
    double best = (controlPointList.first() - p).length();
    for (const CurvePoint& c : controlPointList)
        best = std::min(best, (c - p).length());
    return best;
}

bool Figure::dragBoxContains(int x, int y) const
{
    return dragBox.contains(x, y);
}

void Figure::setControlPoint(int index, const CurvePoint& p)
{
    if (index >= 0 && index < controlPointList.size())
        controlPointList[index] = p;
}

void Figure::translate(const CurvePoint& d)
{
    for (CurvePoint& c : controlPointList)
        c += d;
}

}  // namespace Curvalio
}  // namespace ZEL
