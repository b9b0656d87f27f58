/*
 * Replaces global operator new and delete with malloc and free, and counts each new atomically;
 * frees lower nothing.
 */
#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<nandgang::u64> g_allocations;

}  // namespace

nandgang::u64 nandgang::bench::HeapAllocations() {
    return g_allocations;
}

void* operator new(std::size_t bytes) {
    ++g_allocations;
    // malloc(0) may return null, which would pass for exhausted memory here.
    if (void* memory = std::malloc(bytes != 0 ? bytes : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*bytes*/) noexcept {
    std::free(memory);
}
