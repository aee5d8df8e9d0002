/*
 * Draws one net flat as a graphics item. The constructor copies the record's points (x and y
 * only), its triangle corner triples and its edges with their fold classes. paint fills the
 * triangles and styles each edge by its class. boundingRect is recomputed from the points on each
 * call, so bestRotation and scalePart, which call pointsChanged and then rewrite the points, also
 * change the box.
 */
#include "plugins/unfold/sheet/TrianglePart.h"

#include "plugins/unfold/unfolder/UnfoldLog.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace ZEL {

TrianglePart::TrianglePart(const NetRecord& record, int index) : index(index)
{
    setFlags(ItemIsMovable | ItemIsSelectable);
    for (const Vec3& p : record.points)
        points.append(QPointF(p.raw(0), p.raw(1)));
    // A triangle needs a face entry and three indices, so the shorter list decides: 4 faces with 9
    // indices give 3 triangles.
    for (size_t i = 0; i < record.faces.size() && 3 * i + 2 < record.triangles.size(); ++i)
        triangles.append({record.faces[i],
                          {record.triangles[3 * i], record.triangles[3 * i + 1],
                           record.triangles[3 * i + 2]}});
    // Edges stop at the shortest of edgeSources, index pairs and classes.
    for (size_t i = 0; i < record.edgeSources.size() && 2 * i + 1 < record.edges.size()
         && i < record.classes.size();
         ++i)
        edges.append({record.edgeSources[i], record.edges[2 * i], record.edges[2 * i + 1],
                      record.classes[i]});
}

QRectF TrianglePart::boundingRect() const
{
    // With no points the box is empty at the origin.
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

namespace {

QPen linePen(const QColor& colour, double width, Qt::PenStyle style)
{
    QPen pen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

bool validPoint(int i, int n)
{
    return i >= 0 && i < n;
}

}  // namespace

void TrianglePart::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (isSelected()) {
        painter->setPen(QPen(QColor(150, 200, 120), 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
    }
    const QColor fill(80, 160, 250);
    // Width 0 is Qt's cosmetic pen, one pixel wide at any zoom.
    painter->setPen(linePen(fill, 0, Qt::SolidLine));
    painter->setBrush(fill);
    const int n = points.size();
    for (const Triangle& t : triangles) {
        // A triangle with a corner outside the point list is skipped rather than indexed.
        if (!validPoint(t.corner[0], n) || !validPoint(t.corner[1], n) || !validPoint(t.corner[2], n))
            continue;
        const QPointF corners[3] = {points[t.corner[0]], points[t.corner[1]], points[t.corner[2]]};
        painter->drawPolygon(corners, 3, Qt::OddEvenFill);
    }
    for (const Edge& e : edges) {
        if (!validPoint(e.from, n) || !validPoint(e.to, n))
            continue;
        // The continue in the default case moves on to the next edge, so only soft, fold and cut
        // edges reach drawLine.
        switch (e.foldClass) {
        case FoldSoft:
            painter->setPen(linePen(QColor(180, 140, 120), 0.4, Qt::DashDotDotLine));
            break;
        case FoldFold:
            painter->setPen(linePen(Qt::black, 0.5, Qt::DashDotLine));
            break;
        case FoldCut:
            painter->setPen(linePen(QColor(200, 50, 50), 1, Qt::SolidLine));
            break;
        default:
            continue;  // flat joins are not drawn
        }
        painter->drawLine(points[e.from], points[e.to]);
    }
}

int bestRotation(TrianglePart* part)
{
    const QList<QPointF> original = part->points;
    float best = 1000000.0f;
    int winner = 0;
    QList<QPointF> turned;
    // Tries 10 to 360 degrees in steps of 10 about the item's origin, always turning the original
    // points. j = 36 is a full turn, so the shape as it is competes too.
    for (int j = 1; j <= 36; ++j) {
        const double a = j * 10 * M_PI / 180;
        const double c = std::cos(a), s = std::sin(a);
        QList<QPointF> candidate;
        candidate.reserve(original.size());
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (int i = 0; i < original.size(); ++i) {
            const QPointF& p = original[i];
            const QPointF q(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
            candidate.append(q);
            if (i == 0) {
                x0 = x1 = q.x();
                y0 = y1 = q.y();
            } else {
                x0 = std::min(x0, q.x());
                x1 = std::max(x1, q.x());
                y0 = std::min(y0, q.y());
                y1 = std::max(y1, q.y());
            }
        }
        const float area = static_cast<float>((x1 - x0) * (y1 - y0));
        // Only a strictly smaller area wins, so on a tie the smaller angle stays.
        if (area < best) {
            best = area;
            winner = j;
            turned = candidate;
        }
    }
    part->pointsChanged();
    if (winner > 0)
        part->points = turned;
    qCDebug(unfoldLog) << "bestj:" << winner;
    // Returns the chosen angle in tens of degrees.
    return winner;
}

void scalePart(TrianglePart* part, float factor)
{
    // Scales about the box centre: with centre (5, 5) and factor 1.2, the point (10, 5) goes to
    // (11, 5).
    const QPointF c = part->boundingRect().center();
    part->pointsChanged();
    for (QPointF& p : part->points)
        p = (p - c) * static_cast<double>(factor) + c;
}

}  // namespace ZEL
