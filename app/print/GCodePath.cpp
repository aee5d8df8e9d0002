#include "app/print/GCodePath.h"

#include "app/print/Config.h"
#include "common/FreshMemory.h"
#include "common/PhysicalMemory.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>

namespace ZEL {

static_assert(std::is_trivially_destructible_v<GCodePoint3D>,
              "blocks are freed without destroying their points");

namespace {

constexpr size_t blockBytes = sizeof(GCodePoint3D) << 16;  // one block: 2 MB

// What the preview keeps per point: the point itself and, in the scene, two
// vertices of three floats, their colour bytes and two indices.
constexpr long long previewBytesPerPoint = sizeof(GCodePoint3D) + 2 * 3 * 4 + 2 * 4 + 2 * 4;

}  // namespace

GCodePath::GCodePath()
    : GCodePath(Config::getNumber(QStringLiteral("machine_width")),
                Config::getNumber(QStringLiteral("machine_depth")))
{
}

GCodePath::GCodePath(double machineWidth, double machineDepth)
    : offsetX(-machineWidth / 2), offsetY(-machineDepth / 2), budget(defaultPointBudget())
{
}

GCodePath::~GCodePath()
{
    clear();
}

int GCodePath::defaultPointBudget()
{
    static const int points = [] {
        const long long budget = physicalMemoryBytes() / 4 / previewBytesPerPoint;
        return int(std::clamp<long long>(budget, 1 << 20, std::numeric_limits<int>::max()));
    }();
    return points;
}

void GCodePath::addBlock()
{
    void* memory = std::aligned_alloc(blockBytes, blockBytes);
    if (!memory)
        throw std::bad_alloc();
    // One page fault per block instead of one per 4 kB where huge pages are
    // offered on request; harmless where they are not.
    adviseHugePages(memory, blockBytes);
    blocks.push_back(static_cast<GCodePoint3D*>(memory));
}

bool GCodePath::refuse()
{
    partial = true;
    return false;
}

void GCodePath::clear()
{
    for (GCodePoint3D* block : blocks)
        std::free(block);
    blocks.clear();
    blocks.shrink_to_fit();
    count = 0;
    partial = false;
}

}  // namespace ZEL
