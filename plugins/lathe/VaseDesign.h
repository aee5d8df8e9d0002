#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

#include <QList>
#include <QStringList>

namespace ZEL {
namespace Plugins {

// A vase design as the plug-in stores it in a model's parameter list:
//   n; per figure: type id, k, x y z of each of the k control points, the
//   canvas's last press side, the closed flag, the open and the closed pen
//   width; then the mode (1 rotate, 2 solid).
// Integers are written in decimal, coordinates with at most six significant
// digits ("123.457", "1.23457e+06").
struct VaseFigureRecord {
    int typeId = 3;
    Curvalio::CurvePoints points;
    int pressSide = 0;
    int closed = 0;
    int openWidth = 6;
    int closedWidth = 2;
};

struct VaseDesign {
    QList<VaseFigureRecord> figures;
    int mode = 2;
};

constexpr double kMaxCoordinate = 1e6;

QStringList writeVaseDesign(const VaseDesign& design);

// Reads a stored list. False, with design untouched, when the list is
// shorter than its counts announce or a count is negative. The mode is the
// last entry. A figure whose type id lies outside 0 to 17 is skipped. Numbers
// that do not parse read as 0; coordinates are kept within
// +-kMaxCoordinate pixels.
bool readVaseDesign(const QStringList& list, VaseDesign& design);

}  // namespace Plugins
}  // namespace ZEL
