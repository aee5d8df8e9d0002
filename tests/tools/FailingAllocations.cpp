/*
 * Replaces the global operator new and delete with malloc and free so that one chosen allocation
 * can be made to throw std::bad_alloc. Arming sets a countdown and says which threads count; each
 * counted allocation passes through failsNow, which decrements it. disarm clears the countdown and
 * reports whether the armed failure happened.
 */
#include "FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

// Allocations until the one that fails; none is armed at 0 or less.
std::atomic<long> allocationsToFailure {0};
std::atomic<bool> armedFailed {false};
std::atomic<std::thread::id> armingThread {};
// Only the arming thread's allocations count, or only the others'.
std::atomic<bool> armedHere {false};

bool failsNow()
{
    // A call is skipped when its thread is on the wrong side: with armedHere true only the arming
    // thread counts, with it false only the other threads count.
    if (allocationsToFailure.load(std::memory_order_acquire) <= 0
        || (std::this_thread::get_id() == armingThread.load(std::memory_order_relaxed))
               != armedHere.load(std::memory_order_relaxed))
        return false;
    // fetch_sub returns the value before it, so only the one call that sees 1 fails. With arm(3),
    // the third counted allocation fails and later ones find 0 or less.
    if (allocationsToFailure.fetch_sub(1) != 1)
        return false;
    armedFailed = true;
    return true;
}

void armFor(long n, bool thisThread)
{
    armedFailed = false;
    armingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    armedHere.store(thisThread, std::memory_order_relaxed);
    // The count is stored last, with release, so any thread whose acquire load at the top sees it
    // also sees the thread and mode stored before it.
    allocationsToFailure.store(n, std::memory_order_release);
}

void* allocate(std::size_t size)
{
    if (failsNow())
        throw std::bad_alloc();
    for (;;) {
        // Asks for at least one byte, because malloc(0) may return null while new must not.
        if (void* p = std::malloc(size > 0 ? size : 1))
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        // As the standard new does, the installed handler is given its chance to free memory
        // before the next try.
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
    allocationsToFailure = 0;
    return armedFailed.exchange(false);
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
