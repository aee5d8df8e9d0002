#pragma once

namespace ZEL {
namespace CageModeling {

// An element of the cage: its kind (0 none, 1 face, 2 edge, 4 vertex; the
// same values are the bits of a pick mode) and its mesh index (-1 none).
struct ElementPick {
    int type = 0;
    int index = -1;

    bool isSet() const { return type != 0 && index != -1; }
    friend bool operator==(const ElementPick& a, const ElementPick& b)
    {
        return a.type == b.type && a.index == b.index;
    }
    friend bool operator!=(const ElementPick& a, const ElementPick& b) { return !(a == b); }
};

}  // namespace CageModeling
}  // namespace ZEL
