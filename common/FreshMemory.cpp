/*
 * Wraps madvise on Linux to advise huge pages, populate pages, or discard them; elsewhere each
 * function does nothing. madvise's result is ignored, so a refused request leaves memory as it
 * was.
 */
#include "common/FreshMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ZEL {

#if defined(__linux__)
namespace {

#if defined(MADV_POPULATE_WRITE)
constexpr int populateWrite = MADV_POPULATE_WRITE;
#else
constexpr int populateWrite = 23;
#endif

constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;

std::uintptr_t pageSize()
{
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Cached on first call; 0 when sysconf fails or gives no power of two, which callers treat as
    // "do nothing", since the masks need a power of two.
    return page != 0 && (page & (page - 1)) == 0 ? page : 0;
}

void adviseWholeHugePages(std::uintptr_t begin, std::uintptr_t end)
{
#if defined(MADV_HUGEPAGE)
    // Rounds begin up and end down to 2 MiB: begin 0x1FF000, end 0x600000 advise 0x200000 to
    // 0x600000.
    const std::uintptr_t firstHuge = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t lastHuge = end & ~(hugePage - 1);
    if (lastHuge > firstHuge)
        ::madvise(reinterpret_cast<void*>(firstHuge), lastHuge - firstHuge, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)end;
#endif
}

}  // namespace
#endif

void adviseHugePages(const void* data, std::size_t bytes)
{
#if defined(__linux__)
    if (!data)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    adviseWholeHugePages(begin, begin + bytes);
#else
    (void)data;
    (void)bytes;
#endif
}

void prepareFreshMemory(const void* data, std::size_t bytes)
{
#if defined(__linux__)
    const std::uintptr_t page = pageSize();
    if (!data || bytes < 16 * 1024 || page == 0)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const auto end = begin + bytes;
    adviseWholeHugePages(begin, end);
    // The start is rounded down to a page, so the page holding begin is populated too.
    const std::uintptr_t first = begin & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(first), end - first, populateWrite);
#else
    (void)data;
    (void)bytes;
#endif
}

void releaseZeroPages(void* data, std::size_t bytes)
{
#if defined(__linux__)
    const std::uintptr_t page = pageSize();
    if (!data || page == 0)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Rounds inward so a partial page at either end, which may hold other data, is kept; page
    // 4096, start 0x1010 and 0x3000 bytes release 0x2000 to 0x4000.
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace ZEL
