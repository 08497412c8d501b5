// The replaced operator new and delete live apart from their callers: seen inlined next to a
// `new`, the compiler takes the free() for a mismatched delete.
#include "short_of_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> largestAllowed{SIZE_MAX};
}  // namespace

ShortOfMemory::ShortOfMemory(size_t largestAllocation) { largestAllowed = largestAllocation; }
ShortOfMemory::~ShortOfMemory() { largestAllowed = SIZE_MAX; }

void* operator new(size_t size) {
    if (size <= largestAllowed)
        if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
