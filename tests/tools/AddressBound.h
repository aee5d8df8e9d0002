#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <functional>

// A bound on this process's address space (RLIMIT_AS) at what it holds now
// and `headroom` more: past it every allocation, a thread's stack included,
// finds no room, as on a system with no more memory to give. The bound holds
// for every thread of the process, so it is meant for a child process (see
// exitCodeInChild), whose threads are the test's own.
class AddressBound {
public:
    // Measures the address space and sets the bound; see set().
    explicit AddressBound(std::size_t headroom);
    // Lifts the bound.
    ~AddressBound();
    AddressBound(const AddressBound&) = delete;
    AddressBound& operator=(const AddressBound&) = delete;

    // Whether the bound is in force.
    bool set() const { return bounded; }
    // Puts the limit back as it was; set() is false from then on.
    void lift();

    // The bytes of this process's address space.
    static std::size_t addressSpace();

    // Whether a bound can stand for a system without room here: not under
    // the address sanitizer, whose shadow memory needs more address space
    // than any bound leaves.
    static constexpr bool possible()
    {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return false;
#else
        return true;
#endif
#else
        return true;
#endif
    }

private:
    rlimit before {};
    bool bounded = false;
};

// Runs body in a forked child of this process, which ends with what body
// returns, at most 120 s later (a guard against a hang, not a measure): its
// exit code, or 128 + the number of the signal that ended it; -1 when there
// was no child.
int exitCodeInChild(const std::function<int()>& body);
