/*
 * Lets a freshly reserved buffer use huge pages on Linux and has its pages made present in one
 * call; on other systems the function does nothing.
 */
#include "plugins/cagebox/core/FreshMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ZEL {
namespace CageModeling {

#if defined(__linux__)
namespace {
#if defined(MADV_POPULATE_WRITE)
constexpr int populateWrite = MADV_POPULATE_WRITE;
#else
constexpr int populateWrite = 23;
#endif
}  // namespace
#endif

void prepareFreshMemory(const void* data, std::size_t bytes)
{
#if defined(__linux__)
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    constexpr std::size_t smallest = 16 * 1024;
    if (!data || bytes < smallest)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const auto end = begin + bytes;
#if defined(MADV_HUGEPAGE)
    // Begin is rounded up and end down to 2 MiB, so only whole huge pages are advised; e.g.
    // 0x1F0000..0x610000 gives 0x200000..0x600000, which is two huge pages.
    const std::uintptr_t firstHuge = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t lastHuge = end & ~(hugePage - 1);
    if (lastHuge > firstHuge)
        madvise(reinterpret_cast<void*>(firstHuge), lastHuge - firstHuge, MADV_HUGEPAGE);
#endif
    // Linux 5.14 and later; older kernels refuse it and the pages fault in
    // one by one as before.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so begin is rounded down and the length grows by the
    // same amount.
    const std::uintptr_t first = begin & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), end - first, populateWrite);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace CageModeling
}  // namespace ZEL
