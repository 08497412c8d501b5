// The library's entry point and the holder of the application object.
#include <memory>

#include "app/GameApp.h"
#include "engine/app_entry.h"
#include "promotion/Promotion.h"
#include "promotion/Root.h"

namespace {

std::unique_ptr<GameApp>& appHolder() {
    static std::unique_ptr<GameApp> holder;
    return holder;
}

}  // namespace

extern "C" void app_native_init(void* /*jniEnv*/) {
    engine::logTag("main", "%s", __func__);
    // The new application exists before the old one goes, so the engine always has one.
    appHolder().reset(new GameApp());
}

extern "C" void app_process_reset() {
    appHolder().reset();
    delete Promotion::s_instance;
    Promotion::s_instance = nullptr;
    delete Root::RootObject;
    Root::RootObject = nullptr;
}
