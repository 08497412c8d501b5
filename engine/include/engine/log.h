// The engine's log: formatted debug lines as Android-log lines "D/tag: text", written to stderr on
// desktop and kept for the harness.
#pragma once
#include <atomic>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Log {
public:
    static Log& instance();
    void write(char level, const std::string& tag, const std::string& text);
    // Captured lines ("D/tag: text"), oldest first.
    std::vector<std::string> lines() const;
    void clear();
    void setEcho(bool toStderr) { echo_ = toStderr; }
    // The tag of the game's debug lines.
    static constexpr const char* kGameTag = "game";

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::atomic<bool> echo_{true};  // switched by tests while other threads log
};

// printf-style debug line under the given tag.
void logTag(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The game's debug line (the engine's log call).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Engine diagnostics (errors about files, sources): "E/engine: text".
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
