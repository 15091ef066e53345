#pragma once

// Keeps the memory of large answers in the C library's heap from one read to the next.
//
// A list of tens of thousands of rows arrives as tens of megabytes of text and is parsed into as
// much again. By default each block that large is mapped fresh from the system and handed back
// when freed, and the top of the heap is handed back as soon as a little of it is free, so every
// such read touches all of its memory for the first time again (a page fault per page). Blocks of
// up to 32 MiB now come from the heap, which keeps up to 256 MiB of freed memory for reuse.
// Call it at start, before any thread is running.
void keepLargeBlocksInHeap();
