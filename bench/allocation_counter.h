// Counts every heap allocation of the benchmark program, so a benchmark can report how many
// its measured work made.
#pragma once

#include <cstdint>

std::uint64_t heapAllocationCount();
