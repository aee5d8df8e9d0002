#pragma once

#include <QList>
#include <QPointF>
#include <QString>

namespace ZEL {
namespace Curvalio {

// Path of the icon outline of a figure kind: "plugins/Tarvo/Vase/
// curvalio_res/<type id>.txt" in the application folder (see
// applicationDataPath).
QString shapeFilePath(int typeId);

// Reads a shape file: a count n, then n pairs "x y" in unit coordinates with
// y upwards; the outline gets (x, -y) for each pair. A count that is missing
// gives no points; one that is negative, absurd or larger than the pairs the
// file holds keeps the pairs that could be read (at most kMaxShapePoints).
// Returns false, with "Failed to open <path>" on standard output and outline
// emptied, when the file cannot be opened.
constexpr int kMaxShapePoints = 100000;
bool readShapeFile(const QString& path, QList<QPointF>& outline);

}  // namespace Curvalio
}  // namespace ZEL
