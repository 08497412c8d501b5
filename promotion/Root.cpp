/*
 * Passes advertising calls on to static methods of the Android activity through JNI, and asks that
 * activity for the device id once, when the bridge is built.
 */
#include "promotion/Root.h"

#include "engine/jni_bridge.h"

#ifndef GAME_ACTIVITY_CLASS
// A build can define its own class here; JNI class names take slashes, not dots.
#define GAME_ACTIVITY_CLASS "org/quillmoor/spark/AppActivity"
#endif

namespace {
constexpr const char* kActivityClass = GAME_ACTIVITY_CLASS;
}

Root* Root::RootObject = nullptr;

Root* Root::instance() {
    if (!RootObject) RootObject = new Root();
    return RootObject;
}

// Until the activity answers, the device keeps a placeholder id.
Root::Root() : deviceId("1234567890") {
    engine::JniBridge::callStaticString(kActivityClass, "getUniqueID", deviceId);
}

void Root::loadAds(int n) { engine::JniBridge::callStaticVoidInt(kActivityClass, "loadAd", n); }

void Root::showAds(int n) { engine::JniBridge::callStaticVoidInt(kActivityClass, "showAd", n); }

void Root::hideAds(int n) { engine::JniBridge::callStaticVoidInt(kActivityClass, "hideAd", n); }
