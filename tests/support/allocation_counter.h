// Counts the allocations the whole program makes through operator new, for
// the benchmarks that report them. Add allocation_counter.cpp to a
// benchmark's sources to replace the global operators.
#pragma once

// Allocations through operator new since the program started.
long long AllocationCount();
