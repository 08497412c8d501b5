// Calls into the app's Android activity through JNI. Every call attempted is recorded (method and
// argument), whether or not a Java VM answered it.
#pragma once
#include <string>
#include <vector>

namespace engine {

struct BridgeCall {
    std::string method;  // "loadAd", "showAd", "hideAd", "getUniqueID"
    int argument = 0;
    bool reached = false;  // a VM was there and the method was found
};

class JniBridge {
public:
    // The VM the library runs in (set by JNI_OnLoad or by a test that creates one).
    static void setJavaVM(void* vm);
    static void* getJavaVM();
    // Static void method with one int ("(I)V"); false when it could not be found or threw.
    static bool callStaticVoidInt(const std::string& classPath, const std::string& method, int arg);
    // Static method returning a String ("()Ljava/lang/String;"); false keeps `out` as it is.
    static bool callStaticString(const std::string& classPath, const std::string& method, std::string& out);
    static std::vector<BridgeCall> calls();
    static void clearCalls();
};

}  // namespace engine
