// The hooks between the platform layer and the game library. The game defines them; the platform
// (JNI_OnLoad on Android, the desktop runner, the test harness) calls them.
#pragma once

extern "C" {
// The game's entry point, called when the library is loaded, before any other game code. It takes
// the native-interface environment (JNIEnv*, or null on desktop) and creates the application.
void app_native_init(void* jniEnv);
// Forgets what a process end would forget: the game's process-wide singletons (for relaunching in
// one process: the runner's `relaunch` and the tests).
void app_process_reset();
}
