/*
 * Replaces the global operator new and delete. Every allocation, whether plain, array or nothrow,
 * is counted once, goes through malloc and bumps one atomic counter, which heapAllocationCount
 * reads.
 */
#include "bench/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free themselves; GCC cannot see that through the replaced
// operators and would warn.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<std::uint64_t> allocationCount{0};
}  // namespace

std::uint64_t heapAllocationCount() { return allocationCount.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    // Relaxed order suffices, since only the count matters, not its order against other memory.
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request still gets a distinct block.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
