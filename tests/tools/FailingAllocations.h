#pragma once

// Allocations through operator new made to fail on demand: this test
// program replaces the global operator new and delete (with malloc and
// free) for it. Once armed with n, the n-th allocation made from then on by
// any thread but the one that armed it (or, armed here, by that thread
// alone) throws std::bad_alloc, as when the system has no room to give; all
// others go on as ever. One at a time.
namespace FailingAllocations {

void arm(long n);
void armHere(long n);
// Stops failing; true when the armed allocation came (and failed).
bool disarm();

}  // namespace FailingAllocations
