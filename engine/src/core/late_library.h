// Libraries that only some runs need (the network's, the device audio's) are opened when first
// needed instead of being loaded with the game: each one brings dozens of others, and loading them
// was most of the time from start to the first frame.
#pragma once
#include <dlfcn.h>

namespace engine::core {

// The library by its run-time name; it stays open for the rest of the process. Null when missing.
inline void* openLateLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Fills `out` with the library's function `name`; false when it has none.
template <class Function>
bool findFunction(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    return out != nullptr;
}

}  // namespace engine::core
