#include "platform/memory/allocator.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    // Setting the bound at all stops its adjustment; 128 KiB is the allocator's own default.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void returnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform
