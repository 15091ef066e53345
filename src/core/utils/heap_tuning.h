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

// Hands the freed memory that those settings keep back to the system, at once. Does nothing where
// the C library has no such call.
void releaseFreedHeapMemory();

// Large work (a report or the account backup of tens of thousands of rows, or a page that reads a
// workspace's whole lists of charges and allocations) declares one of these before everything it
// allocates. It frees hundreds of megabytes at once, which the heap would otherwise keep for good:
// once no such work has run for a moment (kFreedMemoryQuietMs), the freed memory is handed back.
// Until then the next large work reuses it instead of touching fresh pages, so a person who goes
// from one large page to the next does not pay for the memory twice. Without an application
// object (or off its thread) the memory is handed back as soon as the work ends.
class FreedHeapMemoryReleaser {
public:
    FreedHeapMemoryReleaser();
    ~FreedHeapMemoryReleaser();
    FreedHeapMemoryReleaser(const FreedHeapMemoryReleaser&) = delete;
    FreedHeapMemoryReleaser& operator=(const FreedHeapMemoryReleaser&) = delete;
};

// How long the program stays without large work before the freed memory is handed back.
inline constexpr int kFreedMemoryQuietMs = 1500;
