/*
 * Rounds the range inward to 2 MiB boundaries and passes only the whole huge pages between them to
 * madvise; on other systems the call does nothing.
 */
#include "plugins/cagebox/core/HugePageAdvice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ZEL {
namespace CageModeling {

void adviseHugePages(const void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    if (!data || bytes < hugePage)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Example: begin 0x100001 with 5 MiB gives first 0x200000 and last 0x600000, so two huge pages
    // are advised and the partial ends are left out.
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace CageModeling
}  // namespace ZEL
