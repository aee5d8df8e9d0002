#pragma once

namespace ZEL {

// Free heap given back to the system.
//
// Memory the program frees stays with the process where the C library
// keeps it for later blocks: glibc hands back only what is free at the top
// of each heap (and whole mapped blocks), so after a large clean-up the
// freed pages between blocks still in use go on counting as the program's
// own, often hundreds of MB after a few large models.
class HeapTrim {
public:
    // Gives the pages of every free block of every heap back to the system
    // (glibc's malloc_trim(0)); blocks in use stay where they are, and a
    // page freed this way costs a fresh page if the program needs it again.
    // Walks the free blocks once (a few milliseconds for a heap of hundreds
    // of MB), so it is meant for the moment after much was freed at once,
    // never for a loop. Returns true when some memory was given back. Does
    // nothing and returns false where the C library has no such call.
    static bool giveBackFreeMemory();
};

}  // namespace ZEL
