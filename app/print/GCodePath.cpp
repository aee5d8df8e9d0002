#include "app/print/GCodePath.h"

#include "app/print/Config.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace ZEL {

GCodePath::GCodePath()
    : GCodePath(Config::getNumber(QStringLiteral("machine_width")),
                Config::getNumber(QStringLiteral("machine_depth")))
{
}

GCodePath::GCodePath(double machineWidth, double machineDepth)
    : offsetX(-machineWidth / 2), offsetY(-machineDepth / 2)
{
}

GCodePath::~GCodePath()
{
    clear();
}

namespace {

constexpr size_t blockBytes = sizeof(GCodePoint3D) << 14;  // one block

}  // namespace

void GCodePath::addPoint(const Vec3& position, const Vec<4, double>& colour, int layer, int type)
{
    if (count == std::numeric_limits<int>::max())
        return;  // the path is full; a file this big is not a tool path
    const size_t block = size_t(count) >> blockBits;
    if (block == blocks.size()) {
        void* memory = std::aligned_alloc(alignof(GCodePoint3D), blockBytes);
        if (!memory)
            throw std::bad_alloc();
        blocks.push_back(static_cast<GCodePoint3D*>(memory));
    }
    GCodePoint3D* p = new (blocks[block] + (size_t(count) & blockMask))
        GCodePoint3D(Vec3(position.raw(0) + offsetX, position.raw(1) + offsetY, position.raw(2)));
    p->colour = colour;
    p->layer = layer;
    p->type = type;
    ++count;
}

void GCodePath::clear()
{
    for (int i = 0; i < count; ++i)
        blocks[size_t(i) >> blockBits][size_t(i) & blockMask].~GCodePoint3D();
    for (GCodePoint3D* block : blocks)
        std::free(block);
    blocks.clear();
    blocks.shrink_to_fit();
    count = 0;
}

}  // namespace ZEL
