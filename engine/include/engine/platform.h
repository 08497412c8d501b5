// Platform services behind a small interface so that tests run them headless and record them:
// opening URLs, ending the process, and the bridge calls to the app's activity.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // Hands a checked link to the system (a window: SDL's URL opener; headless: nothing).
    virtual bool openURL(const std::string& url) = 0;
    // The process end after the engine's run has ended (headless: recorded, no exit).
    virtual void exitProcess(int status) = 0;
};

class Platform {
public:
    static Platform& instance();
    void setServices(std::unique_ptr<PlatformServices> services);  // default: recording only

    // Only absolute http, https and market links are opened; anything else is logged and refused.
    bool openURL(const std::string& url);
    static bool isOpenableURL(const std::string& url);
    void exitProcess(int status);

    // Records (for the harness and scripts).
    std::vector<std::string> openedURLs() const;
    std::vector<std::string> refusedURLs() const;
    bool hasExited() const { return exited_; }
    int exitStatus() const { return exitStatus_; }
    void reset();  // forget the records (a new process)

    // Process end in one process (runner `relaunch`, tests): every engine service registers how to
    // forget its state; resetProcess runs them (newest first), then the director and caches go.
    // Runtime settings given by the runner (flags, environment), e.g. "promotion.url",
    // "privacy.url"; the game passes its build default.
    void setSetting(const std::string& name, const std::string& value);
    std::string setting(const std::string& name, const std::string& fallback) const;
    // Back to the build defaults: the runner's settings last as long as its run.
    void clearSettings();

    void onProcessReset(std::function<void()> hook);
    void resetProcess();

private:
    Platform();
    std::unique_ptr<PlatformServices> services_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_, refused_;
    bool exited_ = false;
    int exitStatus_ = 0;
    std::vector<std::function<void()>> resetHooks_;
    std::map<std::string, std::string> settings_;
};

}  // namespace engine
