/*
 * Turns a vase design into the flat string list stored with a model, and back. readVaseDesign
 * walks the list with one cursor and checks each count against the entries still left before
 * reading. It assigns design only once the whole list has been read.
 */
#include "plugins/lathe/VaseDesign.h"

#include "plugins/lathe/curveeditor/FigureFactory.h"

#include <algorithm>
#include <cmath>

namespace ZEL {
namespace Plugins {

namespace {

QString integer(int value)
{
    return QString::number(value, 10);
}

QString coordinate(double value)
{
    return QString::number(value, 'g', 6);
}

// A stored coordinate as the canvas can draw it: not a number reads as 0,
// magnitudes beyond kMaxCoordinate are cut back to it.
double readCoordinate(const QString& text)
{
    // A non-finite value keeps its sign as plus or minus kMaxCoordinate; NaN, neither above nor
    // below 0, reads as 0.
    const double v = text.toDouble();
    if (!std::isfinite(v))
        return v > 0 ? kMaxCoordinate : (v < 0 ? -kMaxCoordinate : 0.0);
    return std::clamp(v, -kMaxCoordinate, kMaxCoordinate);
}

}  // namespace

QStringList writeVaseDesign(const VaseDesign& design)
{
    QStringList list;
    list << integer(design.figures.size());
    for (const VaseFigureRecord& f : design.figures) {
        list << integer(f.typeId) << integer(f.points.size());
        for (const Curvalio::CurvePoint& p : f.points)
            list << coordinate(p.x()) << coordinate(p.y()) << coordinate(p.z());
        list << integer(f.pressSide) << integer(f.closed) << integer(f.openWidth)
             << integer(f.closedWidth);
    }
    list << integer(design.mode);
    return list;
}

bool readVaseDesign(const QStringList& list, VaseDesign& design)
{
    // Every count is checked against what is left before it is trusted.
    qsizetype at = 0;
    const qsizetype size = list.size();
    auto next = [&]() { return list[at++]; };
    if (size < 2)
        return false;
    const int n = next().toInt(nullptr, 10);
    // Each figure takes at least six entries.
    if (n < 0 || qsizetype(n) > (size - 2) / 6)
        return false;
    VaseDesign read;
    for (int i = 0; i < n; ++i) {
        if (size - at < 6)
            return false;
        VaseFigureRecord f;
        f.typeId = next().toInt(nullptr, 10);
        const int k = next().toInt(nullptr, 10);
        // After the type id and k, the list must still hold 3k coordinates, four integers and the
        // mode: 11 entries left allow k up to 2.
        if (k < 0 || qsizetype(k) > (size - at - 5) / 3)
            return false;
        for (int j = 0; j < k; ++j) {
            const double x = readCoordinate(next());
            const double y = readCoordinate(next());
            const double z = readCoordinate(next());
            f.points.append(Curvalio::CurvePoint(x, y, z));
        }
        f.pressSide = next().toInt(nullptr, 10);
        f.closed = next().toInt(nullptr, 10);
        f.openWidth = next().toInt(nullptr, 10);
        f.closedWidth = next().toInt(nullptr, 10);
        // A figure of unknown type is still read through, which keeps the cursor in step, but it
        // is not kept.
        if (f.typeId >= 0 && f.typeId < Curvalio::kFigureKinds)
            read.figures.append(f);
    }
    if (size - at < 1)
        return false;
    // The mode comes from the final entry, so any entries between the last figure and it are not
    // read.
    read.mode = list.last().toInt(nullptr, 10);
    design = read;
    return true;
}

}  // namespace Plugins
}  // namespace ZEL
