#pragma once

namespace ZEL {

// Freed blocks of up to a few MiB kept in the heap for reuse.
//
// A transfer goes through buffers of a few hundred KiB that are taken and
// freed for every piece (Qt's socket buffers, and over TLS the encryption's
// own). By default glibc maps each such block afresh and gives it back when
// it is freed, or trims the heap's top as soon as 128 KiB there are free, so
// every piece pays for new pages (a fault and a cleared page each): a TLS
// upload took nearly twice as long as one without that churn.
class HeapReuse {
public:
    // The most a block may be for the heap to hold it instead of mapping it
    // on its own, and the free space the heap's top keeps before it is
    // given back.
    static constexpr int kHeapBlockBytes = 8 * 1024 * 1024;
    static constexpr int kKeptTopBytes = 32 * 1024 * 1024;

    // Called once, early in main: sets both where the C library allows it
    // (glibc), unless the user's environment set them already
    // (MALLOC_MMAP_THRESHOLD_, MALLOC_TRIM_THRESHOLD_). Blocks larger than
    // kHeapBlockBytes (a mesh's arrays) are still mapped on their own and
    // given back whole when freed.
    static void keepMediumBlocks();
};

}  // namespace ZEL
