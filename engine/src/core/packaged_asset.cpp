#include "packaged_asset.h"

#include <mutex>
#include <set>
#include <stdexcept>

#include "engine/csb.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace engine::core {
namespace {

// What was already said missing in this run: a lenient run says each once, however often it is
// asked for (levels ask for the same pictures on every entry).
struct Reported {
    std::mutex mutex;
    std::set<std::string> messages;
};

Reported& reported() {
    static Reported state;
    static const bool hooked = [] {
        Platform::instance().onProcessReset([] {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.messages.clear();
        });
        return true;
    }();
    (void)hooked;
    return state;
}

bool firstReport(const std::string& message) {
    Reported& state = reported();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.messages.insert(message).second;
}

}  // namespace

bool isPackaged(const std::string& name) { return !FileUtils::instance()->isInWritableFolder(name); }

ResolvedFile findPackaged(const char* kind, const std::string& name) {
    ResolvedFile file = resolveFile(name);
    if (file.path.empty()) reportMissingAsset(kind, name);
    return file;
}

void reportMissingAsset(const char* kind, const std::string& name, const char* why) {
    const std::string message = std::string(kind) + " \"" + printable(name) + "\" " + why;
    if (CSLoader::isStrict()) {
        logError("%s", message.c_str());
        throw std::runtime_error(message);
    }
    if (firstReport(message)) logWarn("engine", "%s", message.c_str());
}

}  // namespace engine::core
