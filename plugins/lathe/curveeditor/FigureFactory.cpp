/*
 * Turns a stored or chosen figure type id into a new default-constructed figure of that kind, held
 * by std::shared_ptr. FiguresManager::createFigure calls it with its figure type. FiguresManager's
 * menu names are listed in the same order, and each menu entry's index becomes its type id, so
 * menu entry i and case i name the same figure.
 */
#include "plugins/lathe/curveeditor/FigureFactory.h"

#include "plugins/lathe/curveeditor/ArchimedesSpin.h"
#include "plugins/lathe/curveeditor/Astroid.h"
#include "plugins/lathe/curveeditor/BSplineCurve.h"
#include "plugins/lathe/curveeditor/ButterFly.h"
#include "plugins/lathe/curveeditor/Epicycloid.h"
#include "plugins/lathe/curveeditor/FermatSpin.h"
#include "plugins/lathe/curveeditor/Heart.h"
#include "plugins/lathe/curveeditor/Hypocycloid.h"
#include "plugins/lathe/curveeditor/Lemniscate.h"
#include "plugins/lathe/curveeditor/Line.h"
#include "plugins/lathe/curveeditor/Lissajous.h"
#include "plugins/lathe/curveeditor/Nephroid.h"
#include "plugins/lathe/curveeditor/Pear.h"
#include "plugins/lathe/curveeditor/PolyLines.h"
#include "plugins/lathe/curveeditor/Rectangle.h"
#include "plugins/lathe/curveeditor/Rhodonea.h"
#include "plugins/lathe/curveeditor/Ring.h"
#include "plugins/lathe/curveeditor/Strophoid.h"

namespace ZEL {
namespace Curvalio {

std::shared_ptr<Figure> makeFigure(int typeId)
{
    // Each id must match the typeId() the created class returns; for example, 10 gives a Heart,
    // whose typeId() is 10.
    switch (typeId) {
    case 0: return std::make_shared<Line>();
    case 1: return std::make_shared<Rectangle>();
    case 2: return std::make_shared<PolyLines>();
    case 3: return std::make_shared<BSplineCurve>();
    case 4: return std::make_shared<Astroid>();
    case 5: return std::make_shared<ArchimedesSpin>();
    case 6: return std::make_shared<ButterFly>();
    case 7: return std::make_shared<Epicycloid>();
    case 8: return std::make_shared<Hypocycloid>();
    case 9: return std::make_shared<FermatSpin>();
    case 10: return std::make_shared<Heart>();
    case 11: return std::make_shared<Lemniscate>();
    case 12: return std::make_shared<Lissajous>();
    case 13: return std::make_shared<Nephroid>();
    case 14: return std::make_shared<Pear>();
    case 15: return std::make_shared<Rhodonea>();
    case 16: return std::make_shared<Strophoid>();
    case 17: return std::make_shared<Ring>();
    // Null tells the caller the id is unknown; createFigure then keeps its current figure instead
    // of replacing it.
    default: return nullptr;
    }
}

}  // namespace Curvalio
}  // namespace ZEL
