#pragma once

// Sets up the C library's heap for answers of tens of thousands of rows.
//
// Such a list arrives as tens of megabytes of text and is parsed into as much again, in hundreds
// of thousands of small blocks.
// - By default each block that large is mapped fresh from the system and handed back when freed,
//   and the top of the heap is handed back as soon as a little of it is free, so every such read
//   touches all of its memory for the first time again (a page fault per page). Blocks of up to
//   32 MiB now come from the heap, which keeps up to 256 MiB of freed memory for reuse.
// - Freed small blocks go back into the heap at once instead of waiting in the fast bins; else the
//   first large request after a big answer is freed merges all of them in one sweep, which costs
//   more than merging each as it comes.
// Call it at start, before any thread is running.
void tuneHeapForLargeReads();

// Hands the freed memory that those settings keep back to the system. A large export (a report of
// tens of thousands of rows, the account backup), or a page that reads a workspace's whole lists
// of charges and allocations, frees hundreds of megabytes at once, which the heap would otherwise
// keep for good; after such work the program calls this. Does nothing where the C library has no
// such call.
void releaseFreedHeapMemory();

// Calls releaseFreedHeapMemory() when it goes. Large work declares it before everything it
// allocates, so that it goes last, however the work ends.
class FreedHeapMemoryReleaser {
public:
    FreedHeapMemoryReleaser() = default;
    ~FreedHeapMemoryReleaser() { releaseFreedHeapMemory(); }
    FreedHeapMemoryReleaser(const FreedHeapMemoryReleaser&) = delete;
    FreedHeapMemoryReleaser& operator=(const FreedHeapMemoryReleaser&) = delete;
};
