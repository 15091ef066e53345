#include "core/utils/heap_tuning.h"

#include <malloc.h>

void tuneHeapForLargeReads() {
    // 32 MiB is the largest threshold the C library accepts on 64-bit systems.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MXFAST, 0);
}
