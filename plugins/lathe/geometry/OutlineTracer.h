#pragma once

#include "common/Vec.h"
#include "plugins/triwrap/PlanarTypes.h"

#include <QImage>
#include <QObject>

namespace ZEL {

// Traces the outlines of the dark strokes of a picture into closed point
// loops: binarisation (dark = red below 100), a scan for boundary pixels in
// reading order, a neighbour-following walk round each dark region, and
// five smoothing passes per loop.
//
// Pixel coordinates: x to the right, y downwards. A neighbour offset is a
// Vec2 with components in {-1, 0, 1}, not both 0. Outside the picture every
// pixel counts as white.
class OutlineTracer : public QObject {
    Q_OBJECT

public:
    explicit OutlineTracer(QObject* parent = nullptr) : QObject(parent) {}

    // Appends to contours one loop per dark region boundary met by the scan
    // (an outer boundary, and one round each hole), each point stored as
    // (column + 2, row, 0), and emits signalAddMaximun with each loop's point
    // count as it is appended. Loops of five points or more are smoothed five
    // times: p[k] = (p[k-2] + p[k+2]) / 6 + (p[k-1] + p[k+1]) / 3, round the
    // loop. Returns the black-and-white picture traced (24-bit RGB, the
    // source's size: black where the source is dark).
    //
    // Never hangs: a dark pixel without dark neighbours starts no loop, and a
    // walk that does not come back to its start stops when it would repeat
    // itself or after 8 w h steps, keeping the points it found.
    QImage traceOutlines(OutlineList& contours, const QImage& image);

    // Whether pixel (x, y) can start a loop: not on the picture's border,
    // dark, and with at least one white pixel among its four edge neighbours.
    static bool getStartPoint(const QImage& image, int x, int y);

    // The pixel following the current pixel (x, y) on the outline, given the
    // pixel (lastX, lastY) before it: when the neighbour one step clockwise
    // (rotateCW) from the previous pixel is white, the first dark neighbour
    // turning that way, else the first dark neighbour turning the other way
    // (rotateAC) from the previous pixel. The current pixel itself when the
    // previous one is not a neighbour.
    static Vec2 getNextPoint(const QImage& image, int lastX, int lastY, int x, int y);

    // The next neighbour offset: rotateAC turns (1, 0) -> (1, 1) -> (0, 1) ->
    // ... -> (1, -1) -> (1, 0) (clockwise on screen, y down); rotateCW the
    // other way. Anything but the eight offsets is returned as it is.
    static Vec2 rotateCW(const Vec2& site);
    static Vec2 rotateAC(const Vec2& site);

    // One smoothing pass as above; loops under five points are left alone.
    static void smoothContour(Outline& contour);

signals:
    void signalAddMaximun(int count);
};

}  // namespace ZEL
