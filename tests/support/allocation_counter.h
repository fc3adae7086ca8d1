// Counts the blocks the whole program allocates, through every allocator:
// malloc, calloc, realloc and the aligned ones, which operator new and every
// library allocate through too. Add allocation_counter.cpp to a benchmark's
// sources to put the counting allocator in.
#pragma once

// Blocks allocated since the program started, by anyone.
long long AllocationCount();

// While on, each allocation's call stack is also walked, and those made by
// the program's own code (the game, its platform layer, the C and C++
// runtimes it calls) are told apart from those of the libraries it drives
// (SDL, the GL driver, FFmpeg), on whatever thread. Slow: for counting only,
// never while timing.
void AttributeAllocations(bool on);
// Blocks allocated by the program's own code while attributing.
long long ProgramAllocationCount();
