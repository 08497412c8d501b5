#include "engine/log.h"

#include <cstdio>

namespace engine {

Log& Log::instance() {
    static Log log;
    return log;
}

void Log::write(char level, const std::string& tag, const std::string& text) {
    std::string line;
    line.reserve(tag.size() + text.size() + 4);
    line += level;
    line += '/';
    line += tag;
    line += ": ";
    line += text;
    std::lock_guard<std::mutex> lock(mutex_);
    // Echo under the lock too, so lines from several threads never interleave on stderr.
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
    lines_.push_back(std::move(line));
}

std::vector<std::string> Log::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void Log::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

namespace {

std::string formatV(const char* fmt, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0) return fmt;  // a broken format: keep at least the pattern
    if (static_cast<size_t>(needed) < sizeof small) return std::string(small, static_cast<size_t>(needed));
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, args);
    big.resize(static_cast<size_t>(needed));
    return big;
}

}  // namespace

void logTag(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatV(fmt, args);
    va_end(args);
    Log::instance().write('D', tag ? tag : "", text);
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatV(fmt, args);
    va_end(args);
    Log::instance().write('D', Log::kGameTag, text);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatV(fmt, args);
    va_end(args);
    Log::instance().write('E', "engine", text);
}

}  // namespace engine
