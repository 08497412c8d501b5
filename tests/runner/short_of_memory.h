// A program short of memory: with short_of_memory.cpp linked in, its operator new refuses the
// allocations above a size while a ShortOfMemory lives, as a device out of memory would.
#pragma once
#include <cstddef>

struct ShortOfMemory {
    explicit ShortOfMemory(size_t largestAllocation);
    ~ShortOfMemory();
    ShortOfMemory(const ShortOfMemory&) = delete;
    ShortOfMemory& operator=(const ShortOfMemory&) = delete;
};
