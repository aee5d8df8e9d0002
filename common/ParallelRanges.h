#pragma once

#include <cstddef>
#include <functional>

namespace ZEL {

// Runs work(begin, end) over consecutive ranges that together cover
// [0, count) once, on a few threads (this one among them) when count is
// large enough to pay for them, else as one call on this thread. Returns
// once every range is done. The split depends only on count, so work
// that writes each index's own result gives the same result on any
// machine; work must be safe to run on several ranges at the same time.
void parallelRanges(std::size_t count,
                    const std::function<void(std::size_t begin, std::size_t end)>& work);

}  // namespace ZEL
