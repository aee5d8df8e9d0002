#pragma once

#include "plugins/unfold/unfolder/NetRecord.h"

#include <QGraphicsItem>
#include <QList>
#include <QPointF>

namespace ZEL {

// One net on the sheet: a movable, selectable item holding copies of the
// net's points (x and y, in the units of the unfolded mesh), triangles and
// edges. Painted as filled triangles with their fold and cut lines.
class TrianglePart : public QGraphicsItem {
public:
    struct Triangle {
        int face;
        int corner[3];
    };
    struct Edge {
        int edge;
        int from, to;
        int foldClass;
    };

    TrianglePart(const NetRecord& record, int index);

    // Smallest rectangle around the points (no pen widths); empty at (0, 0)
    // without points.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;

    int netIndex() const { return index; }
    QList<QPointF> points;
    QList<Triangle> triangles;
    QList<Edge> edges;

    // Points changed: the item's extent changes with them.
    void pointsChanged() { prepareGeometryChange(); }

private:
    int index;
};

// Turns the part's points to the orientation, of 10, 20, ..., 360 degrees,
// whose bounding rectangle has the smallest area (the earliest of equal
// ones; none counts unless below 1,000,000); the item's own rotation stays.
// Returns the winning step (1..36), 0 when none won.
int bestRotation(TrianglePart* part);

// Scales the part's points by factor about the centre of their bounding
// rectangle.
void scalePart(TrianglePart* part, float factor);

}  // namespace ZEL
