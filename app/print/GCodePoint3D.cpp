#include "app/print/GCodePoint3D.h"

namespace ZEL {

Vec<4, double> GCodePoint3D::colourOf(int type, bool extruded)
{
    // Indexed by GCodePoint3D::Type, so the order of the rows must follow the enum.
    static const Vec<4, double> byType[] = {
        {0.0, 0.0, 1.0, 0.5},  // Travel
        {0.5, 0.5, 1.0, 1.0},  // Skirt
        {0.5, 0.5, 1.0, 1.0},  // Support
        {0.0, 1.0, 0.0, 1.0},  // InnerWall
        {1.0, 0.0, 0.0, 1.0},  // OuterWall
        {1.0, 1.0, 0.0, 1.0},  // Fill
    };
    static const Vec<4, double> untypedExtrusion {1.0, 1.0, 1.0, 1.0};
    // Checked before the table so that an extrusion of type Travel is not drawn in the travel
    // colour.
    if (type == Travel && extruded)
        return untypedExtrusion;
    if (type < 0 || type >= int(sizeof byType / sizeof byType[0]))
        return byType[Travel];
    return byType[type];
}

}  // namespace ZEL
