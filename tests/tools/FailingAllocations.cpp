#include "FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<long> countdown {0};  // allocations until the one that fails; 0 or less: none armed
std::atomic<bool> failed {false};
std::atomic<std::thread::id> armer {};
std::atomic<bool> here {false};  // only the armer's allocations count, or only the others'

bool failsNow()
{
    if (countdown.load(std::memory_order_acquire) <= 0
        || (std::this_thread::get_id() == armer.load(std::memory_order_relaxed))
               != here.load(std::memory_order_relaxed))
        return false;
    if (countdown.fetch_sub(1) != 1)
        return false;
    failed = true;
    return true;
}

void armFor(long n, bool thisThread)
{
    failed = false;
    armer.store(std::this_thread::get_id(), std::memory_order_relaxed);
    here.store(thisThread, std::memory_order_relaxed);
    countdown.store(n, std::memory_order_release);
}

void* allocate(std::size_t size)
{
    if (failsNow())
        throw std::bad_alloc();
    for (;;) {
        if (void* p = std::malloc(size > 0 ? size : 1))
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

namespace FailingAllocations {

void arm(long n)
{
    armFor(n, false);
}

void armHere(long n)
{
    armFor(n, true);
}

bool disarm()
{
    countdown = 0;
    return failed.exchange(false);
}

}  // namespace FailingAllocations

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
