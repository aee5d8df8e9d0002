#pragma once

#include <string>

namespace ZEL {

// The heap's large blocks on 2 MiB pages.
//
// Opening a mesh of a million triangles writes a few hundred MB that the
// process has never touched before: the reader's arrays, the GL buffers and,
// at the first draw, the software rasteriser's own bins. On 4 KiB pages every
// first write of a page costs a fault, and for such a mesh the faults cost
// about as much as the work that writes the memory. glibc (2.35 and later)
// asks for transparent huge pages for the blocks it maps and for the heap's
// growth when the process starts with the tunable glibc.malloc.hugetlb=1; it
// reads tunables only as the process starts.
class HugePageHeap {
public:
    // Called first thing in main, before any thread or object exists: where
    // available() and the process did not start with that tunable, runs the
    // program again in this process (same executable, arguments, process id
    // and working folder) with it added to GLIBC_TUNABLES, so this call does
    // not return then. In the restarted process it returns at once, with
    // GLIBC_TUNABLES back as the user had it, so that programs started from
    // here start as they would have. A tunable of the user's for
    // glibc.malloc.hugetlb stands. There is no restart where the process
    // cannot run the program itself again: where the file it runs is not the
    // program's (started through the dynamic loader, as a bundle with its
    // own libraries is) or cannot be told; a restart that fails, too, leaves
    // the program running as it was started.
    static void restartWithHugePages(char** argv);

    // True in a process that restartWithHugePages() restarted.
    static bool restarted();

    // The GLIBC_TUNABLES value that adds glibc.malloc.hugetlb=1 to current
    // (null or empty: no tunables set); empty when current already sets
    // glibc.malloc.hugetlb, whatever to.
    static std::string tunablesWithHugePages(const char* current);

    // True where glibc knows the tunable and the system offers transparent
    // huge pages at least to memory that asks for them (its switch is there
    // to read and not "never").
    static bool available();
};

}  // namespace ZEL
