#pragma once

#include "app/print/GCodePoint3D.h"

#include <cstddef>
#include <new>
#include <vector>

namespace ZEL {

// A parsed tool path: every recorded point in file order and the layer
// range seen. A segment is two consecutive points; its second point decides
// how it is drawn.
//
// Points are stored in fixed blocks of 32-byte records, so adding never
// moves earlier points and memory stays at 32 bytes per point.
//
// The path holds at most pointBudget() points, a budget tied to the
// machine's memory (defaultPointBudget). A point past it is refused and the
// path marked partial; whoever shows the path tells the user so.
class GCodePath {
public:
    // The offset from G-code coordinates (the bed corner with the smallest
    // x and y at the origin) to scene coordinates (the bed's centre at the
    // origin) is taken from the machine size in the settings now.
    GCodePath();
    // For a known bed size (mm).
    GCodePath(double machineWidth, double machineDepth);
    ~GCodePath();

    GCodePath(const GCodePath&) = delete;
    GCodePath& operator=(const GCodePath&) = delete;

    // Appends a point at position (G-code coordinates) shifted to the
    // scene; extruded tells a G1 from a G0 (see GCodePoint3D::colourOf).
    // False, with nothing added and the path marked partial, when the
    // budget is reached.
    bool addPoint(const Vec3& position, int layer, int type, bool extruded = true)
    {
        if (count >= budget)
            return refuse();
        GCodePoint3D* p = new (slot()) GCodePoint3D(
            Vec3(position.raw(0) + offsetX, position.raw(1) + offsetY, position.raw(2)));
        p->layer = layer;
        p->type = static_cast<std::int16_t>(type);
        p->extruded = extruded;
        ++count;
        return true;
    }
    // Removes every point; the budget stays, the partial mark goes.
    void clear();

    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    const GCodePoint3D& at(int i) const
    {
        return blocks[size_t(i) >> blockBits][size_t(i) & blockMask];
    }

    // Whether a point was refused for the budget since the last clear().
    bool isPartial() const { return partial; }
    int pointBudget() const { return budget; }
    // A budget below the current size refuses every further point.
    void setPointBudget(int points) { budget = points < 0 ? 0 : points; }
    // A quarter of the machine's physical memory in points, counting what
    // the preview keeps per point beside the path (its vertex arrays);
    // at least a million points.
    static int defaultPointBudget();

    int minLayer = 0;
    int maxLayer = 0;

private:
    // 65536 points of 32 bytes: 2 MB blocks, a huge page each where the
    // system offers them.
    static constexpr int blockBits = 16;
    static constexpr size_t blockMask = (size_t(1) << blockBits) - 1;

    // Raw memory for the next point; allocates a block when needed.
    void* slot()
    {
        const size_t block = size_t(count) >> blockBits;
        if (block == blocks.size())
            addBlock();
        return blocks[block] + (size_t(count) & blockMask);
    }
    void addBlock();
    bool refuse();

    double offsetX = 0;
    double offsetY = 0;
    int count = 0;
    int budget;
    bool partial = false;
    std::vector<GCodePoint3D*> blocks;  // raw storage; points live in [0, count)
};

}  // namespace ZEL
