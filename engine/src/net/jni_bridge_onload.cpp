// Java loading libgame.so (System.loadLibrary) enters here: keep the VM for the bridge and start the
// game's entry point. Kept in its own file so engine-only programs never pull it in.
#include <jni.h>

#include "engine/app_entry.h"
#include "engine/jni_bridge.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniBridge::setJavaVM(vm);
    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    app_native_init(env);
    return JNI_VERSION_1_6;
}
