/*
 * Stands between the program and its host: it opens links, ends the process, holds named settings
 * and resets the process-wide state between runs. Requests are noted in the Platform and then
 * passed to a replaceable service, which by default does nothing. The mutex covers the Platform's
 * own data and is released before services or reset hooks are called, so that those can call back
 * into Platform.
 */
#include "engine/platform.h"

#include <cctype>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/store.h"

namespace engine {

namespace {

// Headless: the records in Platform are all there is.
class RecordingPlatformServices : public PlatformServices {
public:
    bool openURL(const std::string&) override { return true; }
    void exitProcess(int) override {}
};

// The prefix must be given in lower case, since only the characters of s are lowered.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

Platform& Platform::instance() {
    static Platform platform;
    return platform;
}

Platform::Platform() : services_(std::make_unique<RecordingPlatformServices>()) {}

void Platform::setServices(std::unique_ptr<PlatformServices> services) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null brings the recording default back, so services_ is not left empty.
    services_ = services ? std::move(services) : std::make_unique<RecordingPlatformServices>();
}

// Links arrive over plain HTTP from the promotion server, so only web and store pages may pass:
// no local files, scripts or intents, and nothing a shell or URL handler could split.
bool Platform::isOpenableURL(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    for (const char* scheme : {"http://", "https://", "market://"}) {
        if (!startsWithNoCase(url, scheme)) continue;
        const std::string rest = url.substr(std::char_traits<char>::length(scheme));
        return !rest.empty() && rest.front() != '/';
    }
    return false;
}

bool Platform::openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        logError("refused to open the link \"%s\": only http, https and market links are opened",
                 printable(url).c_str());
        std::lock_guard<std::mutex> lock(mutex_);
        // Refused links are kept apart from the opened ones and do not reach the service.
        refused_.push_back(url);
        return false;
    }
    PlatformServices* services;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted before the service runs, so the list shows what was requested even if the service
        // then returns false.
        opened_.push_back(url);
        services = services_.get();
    }
    return services->openURL(url);
}

void Platform::exitProcess(int status) {
    PlatformServices* services;
    {
        // The status is stored first because a service that really ends the process does not
        // return. The default one does return, so callers must expect to continue.
        std::lock_guard<std::mutex> lock(mutex_);
        exited_ = true;
        exitStatus_ = status;
        services = services_.get();
    }
    services->exitProcess(status);
}

std::vector<std::string> Platform::openedURLs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

std::vector<std::string> Platform::refusedURLs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refused_;
}

void Platform::reset() {
    // Clears the records of links and exit only. Settings, the installed services and the reset
    // hooks stay.
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.clear();
    refused_.clear();
    exited_ = false;
    exitStatus_ = 0;
}

void Platform::clearSettings() {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_.clear();
}

void Platform::setSetting(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_[name] = value;
}

std::string Platform::setting(const std::string& name, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = settings_.find(name);
    // The fallback is for a name that was never set; a setting stored as an empty string comes
    // back empty.
    return it == settings_.end() ? fallback : it->second;
}

void Platform::onProcessReset(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    resetHooks_.push_back(std::move(hook));
}

// Hooks stay registered and run at each reset. The call must be made without holding mutex_, which
// is taken here and again in reset().
void Platform::resetProcess() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hooks = resetHooks_;  // a hook may register more; those run at the next reset
    }
    // The latest hook runs first, so one that builds on an earlier registration is undone before
    // it.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (*it) (*it)();
    Log::instance().forgetConditions();
    // The Director goes before the audio engine: a sound call made while it is torn down would
    // otherwise create a new engine that survives the reset.
    Director::destroyInstance();
    UserDefault::destroyInstance();
    AudioEngine::destroyInstance();
    TextureCache::instance().removeAllTextures();
    SpriteFrameCache::instance().removeSpriteFrames();
    AutoreleasePool::instance().drain();
    // Comes last so that links or exits requested by hooks and teardown are wiped too.
    reset();
}

}  // namespace engine
