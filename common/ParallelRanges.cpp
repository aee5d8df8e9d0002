#include "common/ParallelRanges.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace ZEL {

namespace {

// Below this many elements per range a thread costs more than it saves.
constexpr std::size_t kMinPerRange = 1 << 16;
// Up to eight ranges, whatever the machine, so that the split depends only
// on the count. The large passes (normals, buffer fill, feature edges) run
// while the software rasteriser's threads wait for the next frame; a machine
// with fewer cores runs the ranges by turns.
constexpr std::size_t kMaxRanges = 8;

}  // namespace

void parallelRanges(std::size_t count,
                    const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    const std::size_t ranges = std::min(kMaxRanges, count / kMinPerRange);
    if (ranges <= 1) {
        if (count > 0)
            work(0, count);
        return;
    }
    const std::size_t step = (count + ranges - 1) / ranges;
    std::vector<std::thread> threads;
    threads.reserve(ranges - 1);
    for (std::size_t r = 1; r < ranges; ++r) {
        const std::size_t begin = r * step;
        const std::size_t end = std::min(count, begin + step);
        if (begin < end)
            threads.emplace_back([&work, begin, end] { work(begin, end); });
    }
    work(0, std::min(count, step));
    for (std::thread& t : threads)
        t.join();
}

}  // namespace ZEL
