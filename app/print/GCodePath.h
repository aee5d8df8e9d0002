#pragma once

#include "app/print/GCodePoint3D.h"

#include <vector>

namespace ZEL {

// A parsed tool path: every recorded point in file order and the layer
// range seen. A segment is two consecutive points; its second point decides
// how it is drawn.
//
// Points are stored in fixed blocks, so adding never moves earlier points
// and memory stays at one point record (about 130 bytes) per point.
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

    // Appends a point at position (G-code coordinates) shifted to the scene.
    void addPoint(const Vec3& position, const Vec<4, double>& colour, int layer, int type);
    // Removes every point.
    void clear();

    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    const GCodePoint3D& at(int i) const
    {
        return blocks[size_t(i) >> blockBits][size_t(i) & blockMask];
    }

    int minLayer = 0;
    int maxLayer = 0;

private:
    // 16384 points of 128 bytes: 2 MB blocks.
    static constexpr int blockBits = 14;
    static constexpr size_t blockMask = (size_t(1) << blockBits) - 1;

    double offsetX = 0;
    double offsetY = 0;
    int count = 0;
    std::vector<GCodePoint3D*> blocks;  // raw storage; points live in [0, count)
};

}  // namespace ZEL
