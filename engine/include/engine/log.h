// The engine's log: formatted lines as Android-log lines "D/tag: text", kept whole for the harness
// and echoed to stderr on desktop from a chosen level up.
#pragma once
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// In rising order; a line reaches the console when its level is at least the console's.
enum class LogLevel { Debug, Info, Warn, Error };

class Log {
public:
    static Log& instance();
    // The line is shown on the console by its own level.
    void write(char level, std::string_view tag, std::string_view text);
    // The line is kept as it stands but shown on the console only from `shownAt` up.
    void write(char level, std::string_view tag, std::string_view text, LogLevel shownAt);
    // Captured lines ("D/tag: text"), oldest first: every line, whatever the console shows.
    std::vector<std::string> lines() const;
    void clear();
    void setEcho(bool toStderr) { echo_ = toStderr; }
    void setConsoleLevel(LogLevel level) { consoleLevel_ = level; }
    LogLevel consoleLevel() const { return consoleLevel_; }
    // True the first time `condition` is named since the start or the last forgetConditions().
    bool firstTime(const std::string& condition);
    void forgetConditions();
    // "debug", "info", "warn", "error"; nothing for any other name.
    static std::optional<LogLevel> levelNamed(std::string_view name);
    // The tag of the game's debug lines.
    static constexpr const char* kGameTag = "game";

private:
    mutable std::mutex mutex_;
    // Lines back to back, each after its length, in blocks that are never moved: a reply can log
    // millions of lines, and an allocation or an index entry per line would cost more than the line.
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<size_t> blockUsed_;
    size_t blockSize_ = 0;
    char* room(size_t length);  // where the next line of this length goes
    std::set<std::string> conditions_;
    std::atomic<bool> echo_{true};  // switched by tests while other threads log
    std::atomic<LogLevel> consoleLevel_{LogLevel::Debug};  // as logcat shows them
};

// Outside text (replies, names, links, paths) made safe for one log line: control characters
// become \xNN, so no text can split a line or forge another.
std::string printable(std::string_view text);

// printf-style debug line under the given tag.
void logTag(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The game's debug line (the engine's log call).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Engine diagnostics (errors about files, sources): "E/engine: text".
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// An engine error that a condition said once already explains (no Java VM, no server): kept as an
// error line, shown on the console only at debug level.
void logExplainedError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// What a condition of this machine means for the player, "I/engine: text", said once per
// `condition` (until the process is reset).
void logInfoOnce(const char* condition, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A warning said every time: "W/<tag>: text".
void logWarn(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A source path as the repository names it: this header's own path says where the repository is.
inline const char* repositoryPath(const char* file) {
    constexpr std::string_view self = __FILE__;
    constexpr std::string_view fromRoot = "engine/include/engine/log.h";
    if (!self.ends_with(fromRoot)) return file;
    const std::string_view root = self.substr(0, self.size() - fromRoot.size());
    return std::string_view(file).starts_with(root) ? file + root.size() : file;
}

// Where a requirement check stands in the sources.
struct CheckSite {
    const char* condition;
    const char* file;
    int line;
};

// What a failed requirement check does: the error line "E/engine: text; check failed: condition
// (file:line)", and in strict mode the same text thrown. False, so that a lenient caller goes on
// with a safe default. The caller's text comes first, as it stands.
inline bool failedCheck(bool strict, const CheckSite& site, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
inline bool failedCheck(bool strict, const CheckSite& site, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    const std::string line = std::string(text) + "; check failed: " + site.condition + " (" +
                             repositoryPath(site.file) + ":" + std::to_string(site.line) + ")";
    logError("%s", line.c_str());
    if (strict) throw std::runtime_error(line);
    return false;
}

}  // namespace engine

// A definition's required field or an index in range, checked where it is handed over rather than
// where it is first used (in the middle of a touch). Logs, and throws in strict mode, on the switch
// requireChild uses (so the caller includes engine/csb.h); true when the condition holds.
//   if (!ENGINE_CHECK(k >= 1 && k <= 5, "no work panel %d", k)) k = 1;
#define ENGINE_CHECK(condition, ...)                                                                  \
    (static_cast<bool>(condition) ||                                                                  \
     ::engine::failedCheck(::engine::CSLoader::isStrict(), {#condition, __FILE__, __LINE__}, __VA_ARGS__))
