// The library's entry point (placeholder until the application object lands).
#include "engine/app_entry.h"

extern "C" void app_native_init(void*) {}
extern "C" void app_process_reset() {}
