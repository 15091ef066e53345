#include "core/utils/heap_tuning.h"

// The settings are the GNU C library's own; elsewhere (Windows, macOS) the heap keeps its defaults.
// <cstddef> comes first: a C library header is what defines __GLIBC__.
#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void tuneHeapForLargeReads()
{
#if defined(__GLIBC__)
    // 32 MiB is the largest threshold the C library accepts on 64-bit systems.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MXFAST, 0);
#endif
}

void releaseFreedHeapMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
