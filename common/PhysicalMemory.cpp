/*
 * Multiplies the page count by the page size once; C++ static-local initialisation runs the lambda
 * a single time.
 */
#include "common/PhysicalMemory.h"

#include <unistd.h>

namespace ZEL {

long long physicalMemoryBytes()
{
    static const long long bytes = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? (long long)pages * pageSize : 0LL;
    }();
    return bytes;
}

}  // namespace ZEL
