#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

#include <memory>

namespace ZEL {
namespace Curvalio {

// Number of figure kinds; type ids run from 0 to kFigureKinds - 1.
constexpr int kFigureKinds = 18;

// A default-constructed figure of the given kind (0 Line, 1 Rectangle,
// 2 PolyLines, 3 BSplineCurve, 4 Astroid, 5 ArchimedesSpin, 6 ButterFly,
// 7 Epicycloid, 8 Hypocycloid, 9 FermatSpin, 10 Heart, 11 Lemniscate,
// 12 Lissajous, 13 Nephroid, 14 Pear, 15 Rhodonea, 16 Strophoid, 17 Ring);
// null for any other id.
std::shared_ptr<Figure> makeFigure(int typeId);

}  // namespace Curvalio
}  // namespace ZEL
