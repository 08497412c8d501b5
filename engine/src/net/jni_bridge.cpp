/*
 * Calls static Java methods from native code and keeps a record of each call, whether or not it
 * reached Java. A call gets the thread's JNIEnv, attaching the thread if need be, finds class and
 * method by name and signature, invokes the method, clears a Java exception and drops its local
 * references. The VM pointer is atomic; the record list and the class cache share one mutex, which
 * is released before FindClass and before the Java method runs. setJavaVM has to come first: until
 * then calls are recorded as not reached and return false.
 */
#include "engine/jni_bridge.h"

#include <jni.h>

#include <atomic>
#include <map>
#include <mutex>

#include "engine/log.h"

namespace engine {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_mutex;
std::vector<BridgeCall> g_calls;
// Global class references: on Android a thread the VM did not start cannot find app classes, so a
// class found once is kept.
std::map<std::string, jclass> g_classes;

// The reached flag means the method was found and invoked, so a call that threw still counts as
// reached.
void record(const std::string& method, int argument, bool reached) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back({method, argument, reached});
}

// Detaches a thread this bridge attached when the thread ends.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};

JNIEnv* currentEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    // Another state, such as an unsupported JNI version, cannot be cured by attaching.
    if (state != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // Constructed only when a thread first gets here, so a thread the VM already knew is never
    // detached by the bridge. An attached thread has to detach before it exits.
    thread_local ThreadAttachment attachment;
    attachment.vm = vm;
    return env;
}

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return false;
    // Most JNI functions may not be called while an exception is pending, so lookups and calls run
    // this check before going on.
    env->ExceptionClear();
    logError("JNI: Java exception in %s (cleared)", what.c_str());
    return true;
}

// The static method and a local reference to its class, which the caller deletes.
struct StaticMethod {
    jclass cls = nullptr;
    jmethodID id = nullptr;
};

jclass findClass(JNIEnv* env, const std::string& classPath) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_classes.find(classPath);
        // Hands out a new local reference, not the cached global one, so the caller deletes its
        // reference the same way on a hit and on a miss.
        if (it != g_classes.end()) return static_cast<jclass>(env->NewLocalRef(it->second));
    }
    jclass local = env->FindClass(classPath.c_str());
    // The exception check stands first so that it also runs when the class is null; otherwise the
    // exception would stay pending.
    if (clearException(env, "FindClass " + classPath) || !local) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    // The mutex was free during FindClass, so another thread may have stored this class meanwhile.
    // The test keeps that entry and avoids a second global reference that nothing would release.
    if (!g_classes.count(classPath)) g_classes[classPath] = static_cast<jclass>(env->NewGlobalRef(local));
    return local;
}

// On true, out.cls is a local reference the caller has to delete; on false there is nothing to
// release.
bool lookUp(JNIEnv* env, const std::string& classPath, const std::string& method, const char* signature,
            StaticMethod& out) {
    const std::string where = classPath + "." + method + signature;
    if (!env) {
        // A desktop run has no Android activity: said once, each call kept at debug level.
        logInfoOnce("no Java VM",
                    "JNI: no Java VM (a desktop run): the app's Android side, its ads among it, is not called");
        logExplainedError("JNI: no Java VM, %s not called", where.c_str());
        return false;
    }
    out.cls = findClass(env, classPath);
    if (!out.cls) {
        logError("JNI: class %s not found", classPath.c_str());
        return false;
    }
    out.id = env->GetStaticMethodID(out.cls, method.c_str(), signature);
    if (clearException(env, "GetStaticMethodID " + where) || !out.id) {
        logError("JNI: static method %s not found", where.c_str());
        env->DeleteLocalRef(out.cls);
        out.cls = nullptr;
        return false;
    }
    return true;
}

}  // namespace

void JniBridge::setJavaVM(void* vm) {
    g_vm = static_cast<JavaVM*>(vm);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_classes.clear();  // references of an earlier VM mean nothing now
}

void* JniBridge::getJavaVM() { return g_vm.load(); }

bool JniBridge::callStaticVoidInt(const std::string& classPath, const std::string& method, int arg) {
    JNIEnv* env = currentEnv();
    StaticMethod target;
    if (!lookUp(env, classPath, method, "(I)V", target)) {
        record(method, arg, false);
        return false;
    }
    env->CallStaticVoidMethod(target.cls, target.id, static_cast<jint>(arg));
    // The Java method returns nothing, so an exception is the only sign that it failed.
    const bool threw = clearException(env, classPath + "." + method);
    env->DeleteLocalRef(target.cls);
    record(method, arg, true);
    return !threw;
}

// Writes out only when it returns true. A missing method, an exception, a null Java string or a
// failed conversion leaves it as it was.
bool JniBridge::callStaticString(const std::string& classPath, const std::string& method, std::string& out) {
    JNIEnv* env = currentEnv();
    StaticMethod target;
    if (!lookUp(env, classPath, method, "()Ljava/lang/String;", target)) {
        record(method, 0, false);
        return false;
    }
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(target.cls, target.id));
    const bool threw = clearException(env, classPath + "." + method);
    bool answered = false;
    if (!threw && result) {
        const char* chars = env->GetStringUTFChars(result, nullptr);
        if (chars) {
            out = chars;
            env->ReleaseStringUTFChars(result, chars);
            answered = true;
        } else {
            // A null here comes with a pending OutOfMemoryError, which has to go before the next
            // JNI call.
            clearException(env, "GetStringUTFChars");
        }
    }
    if (result) env->DeleteLocalRef(result);
    env->DeleteLocalRef(target.cls);
    // Recorded as reached even without an answer; the 0 fills the argument field, as the method
    // takes none.
    record(method, 0, true);
    return answered;
}

std::vector<BridgeCall> JniBridge::calls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls;
}

void JniBridge::clearCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
}

}  // namespace engine
