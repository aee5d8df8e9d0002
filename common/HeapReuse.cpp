/*
 * Sets glibc's mmap and trim thresholds to the HeapReuse constants unless the environment set
 * them; elsewhere it does nothing.
 */
#include "common/HeapReuse.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ZEL {

void HeapReuse::keepMediumBlocks()
{
#if defined(__GLIBC__)
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_"))
        mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
#endif
}

}  // namespace ZEL
