#pragma once

#include "common/Vec.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <utility>

class QPainter;

namespace ZEL {
namespace Curvalio {

// A point of the curve editor, in canvas pixels (x right, y down); z is 0.
using CurvePoint = Vec3;
using CurvePoints = QList<CurvePoint>;

// One drawn element of the curve editor: control points in canvas pixels, the
// polyline computed from them at the last draw, colours, pen widths, state
// flags and the three mouse protocols (creating, moving the whole figure,
// dragging one control point). Made by FiguresManager or by rebuilding a
// stored design; owned through std::shared_ptr and never copied.
//
// A closed figure shows its outline in lineColor with closedPenWidth, and once
// finished its closing edge and (when filled) a fill; an open figure is one
// stroke in fillColor with openPenWidth.
class Figure {
public:
    Figure();
    virtual ~Figure();

    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    virtual QString name() const = 0;
    // 0 to 17; the identity of the figure kind in menus, shape files and
    // stored designs (see FigureFactory).
    virtual int typeId() const = 0;

    // Recomputes drawnPoints, the drag box, and paints the figure. The three
    // colours each get alpha 200. selectedColor wins over the other two.
    virtual void draw(QPainter* painter, bool selected, QColor closedColor, QColor openColor,
                      QColor selectedColor);

    // Computes the drawn polyline into out. Returns false (out untouched for
    // the fitted templates) when the control points define nothing drawable.
    // The int is unused; callers pass -1.
    virtual bool fitToBox(CurvePoints& out, int unused) = 0;

    // Creating gesture. createRelease returns 1 once the figure is complete.
    virtual int createMove(int x, int y);
    virtual int createPress(int x, int y, int button, int modifiers);
    virtual int createRelease(int x, int y, int button, int modifiers);
    // Ends the creating gesture where it stands, as the gesture's own end
    // would (for figures built click by click: the right button). Returns 1
    // when the figure is now complete; 0 leaves it unfinished.
    virtual int finishCreating();

    // Moving the whole figure: a press inside the drag box starts it.
    virtual int dragMove(int x, int y);
    virtual int dragPress(int x, int y, int button, int modifiers);
    virtual int dragRelease(int x, int y, int button, int modifiers);

    // Dragging one control point: a press grabs the nearest one within 20 px.
    virtual int pointMove(int x, int y);
    virtual int pointPress(int x, int y, int button, int modifiers);
    virtual int pointRelease(int x, int y, int button, int modifiers);

    // Index of the control point nearest to p among those strictly closer
    // than limit; the first of equally near points; -1 when none.
    int nearestControlPoint(const CurvePoint& p, double limit) const;
    // Smallest distance from p to a control point; 99999 without points.
    double distanceToControlPoints(const CurvePoint& p) const;
    // Whether the drag box (the drawn points' box grown by 5 px) holds (x, y),
    // edges included.
    bool dragBoxContains(int x, int y) const;
    // Ignored for an index outside the list.
    void setControlPoint(int index, const CurvePoint& p);
    void setControlPoints(const CurvePoints& points) { controlPointList = points; }
    void translate(const CurvePoint& d);

    void setClosed(bool value) { closed = value; }
    void setFinished(bool value) { finished = value; }
    void setFilled(bool value) { filled = value; }
    void setShowControlPoints(bool value) { showControlPoints = value; }
    void setLineColor(const QColor& c) { lineColorValue = c; }
    void setFillColor(const QColor& c) { fillColorValue = c; }
    void setPenWidths(int open, int closedWidth)
    {
        openPenWidth = open;
        closedPenWidth = closedWidth;
    }

    bool isClosed() const { return closed; }
    bool isFinished() const { return finished; }
    bool isFilled() const { return filled; }
    bool controlPointsShown() const { return showControlPoints; }
    bool isMoving() const { return moving; }
    int grabbedIndex() const { return grabbedPoint; }
    int openWidth() const { return openPenWidth; }
    int closedWidth() const { return closedPenWidth; }
    QColor lineColor() const { return lineColorValue; }
    QColor fillColor() const { return fillColorValue; }
    const CurvePoints& controlPoints() const { return controlPointList; }
    const CurvePoints& drawnPoints() const { return drawnPointList; }
    QRect dragRect() const { return dragBox; }
    CurvePoint centrePoint() const { return centre; }

protected:
    // Shared frame of the fitted templates: needs two control points at least
    // 2 px apart. generate(out, hw, hh) fills out (y up) and returns the x and
    // y scale factors, with hw = (q1.x - q0.x) / 2 and hh = (q0.y - q1.y) / 2;
    // the scaled points are then moved to the centre of q0 and q1.
    template <typename Generate>
    bool fitTemplate(CurvePoints& out, Generate generate);

    int pressedButton = 0;
    int pressedModifiers = 0;
    bool closed = true;
    bool finished = false;
    CurvePoints controlPointList;
    CurvePoints drawnPointList;
    QColor fillColorValue;
    QColor lineColorValue;
    int grabbedPoint = -1;
    QRect dragBox;
    CurvePoint moveAnchor;
    bool moving = false;
    CurvePoint centre;
    bool showControlPoints = true;
    bool filled = false;
    // Set by every creator before the first draw; these defaults match the
    // editor's start values.
    int openPenWidth = 6;
    int closedPenWidth = 2;
};

template <typename Generate>
bool Figure::fitTemplate(CurvePoints& out, Generate generate)
{
    if (controlPointList.size() < 2)
        return false;
    const CurvePoint q0 = controlPointList[0];
    const CurvePoint q1 = controlPointList[1];
    if ((q0 - q1).length() < 2.0)
        return false;
    const double hw = (q1.x() - q0.x()) * 0.5;
    const double hh = (q0.y() - q1.y()) * 0.5;
    const std::pair<double, double> scale = generate(out, hw, hh);
    centre = (q0 + q1) / 2.0;
    for (CurvePoint& p : out) {
        p.raw(0) = p.raw(0) * scale.first + centre.raw(0);
        p.raw(1) = p.raw(1) * scale.second + centre.raw(1);
    }
    return true;
}

}  // namespace Curvalio
}  // namespace ZEL
