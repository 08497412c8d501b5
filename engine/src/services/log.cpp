/*
 * Formats log lines, keeps them in memory and echoes those of sufficient level to stderr. The free
 * functions turn their printf-style arguments into text and hand it to the single Log, which
 * escapes control characters and stores "level/tag: text" in large blocks. Each stored line has
 * its length in front of it, which is how lines() finds its way through a block. One mutex guards
 * blocks, echo and the set of conditions already reported.
 */
#include "engine/log.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

LogLevel levelOf(char letter) {
    switch (letter) {
        case 'E': case 'F': return LogLevel::Error;
        case 'W': return LogLevel::Warn;
        case 'I': return LogLevel::Info;
        default: return LogLevel::Debug;
    }
}

// Bytes from 0x80 up are not control characters here, so UTF-8 text passes unchanged.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Escaping a newline as the four characters \x0a keeps one message on one line. The buffer
        // of 8 holds those four and the terminator.
        if (isControl(c)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

Log& Log::instance() {
    static Log log;
    return log;
}

void Log::write(char level, std::string_view tag, std::string_view text) { write(level, tag, text, levelOf(level)); }

void Log::write(char level, std::string_view tag, std::string_view text, LogLevel shownAt) {
    // Most lines carry no control character: only those pay for the copy.
    const bool plain =
        std::none_of(text.begin(), text.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
    const std::string escaped = plain ? std::string() : printable(text);
    // Refers to either text or escaped, so escaped has to stay in scope until the line has been
    // copied.
    const std::string_view shown = plain ? text : std::string_view(escaped);
    // The 4 counts the level letter, the slash, the colon and the space: "E/engine: hi" is 4 + 6 +
    // 2 = 12. It must match the bytes written below exactly, because room() has already stored it.
    const size_t length = 4 + tag.size() + shown.size();
    std::lock_guard<std::mutex> lock(mutex_);
    char* line = room(length);
    char* at = line;
    *at++ = level;
    *at++ = '/';
    at = std::copy(tag.begin(), tag.end(), at);
    *at++ = ':';
    *at++ = ' ';
    std::copy(shown.begin(), shown.end(), at);
    // Echo under the lock too, so lines from several threads never interleave on stderr.
    if (echo_ && shownAt >= consoleLevel_) std::fprintf(stderr, "%.*s\n", static_cast<int>(length), line);
}

namespace {
constexpr size_t kLogBlockSize = size_t{1} << 20;
// The size of the length field in front of each line; lines() must step by the same amount.
constexpr size_t kLengthSize = sizeof(uint32_t);
}  // namespace

// Reserves space for one line and returns where its text goes. The caller must hold mutex_ and
// fill exactly length bytes. Blocks are not resized or moved, so the pointer stays good when
// blocks_ itself grows.
char* Log::room(size_t length) {
    if (blocks_.empty() || blockUsed_.back() + kLengthSize + length > blockSize_) {
        // A line too long for a normal block gets one of its own size: 2,000,000 characters make a
        // block of 2,000,004 bytes. The next line does not fit there, and the size returns to
        // normal.
        blockSize_ = std::max(kLogBlockSize, kLengthSize + length);
        blocks_.emplace_back(new char[blockSize_]);  // left uninitialised: every byte is written before use
        blockUsed_.push_back(0);
    }
    char* at = blocks_.back().get() + blockUsed_.back();
    const auto stored = static_cast<uint32_t>(length);
    // Copied bytewise because lines follow each other without padding, so this address may not be
    // aligned for a uint32_t.
    std::memcpy(at, &stored, kLengthSize);
    // A 12 character line takes 16 bytes. This count marks where the block's content ends; the
    // rest was never written.
    blockUsed_.back() += kLengthSize + length;
    return at + kLengthSize;
}

std::vector<std::string> Log::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const char* at = blocks_[b].get();
        // The walk stops at the used size and not at the block size, since the tail holds no
        // lines.
        const char* end = at + blockUsed_[b];
        while (at < end) {
            uint32_t length = 0;
            std::memcpy(&length, at, kLengthSize);
            at += kLengthSize;
            out.emplace_back(at, length);
            at += length;
        }
    }
    return out;
}

// Drops the lines only; conditions already reported stay known until forgetConditions.
void Log::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.clear();
    blockUsed_.clear();
    blockSize_ = 0;
}

bool Log::firstTime(const std::string& condition) {
    std::lock_guard<std::mutex> lock(mutex_);
    // insert reports whether the string was new, so test and mark are one step under the lock and
    // two threads cannot both be first.
    return conditions_.insert(condition).second;
}

void Log::forgetConditions() {
    std::lock_guard<std::mutex> lock(mutex_);
    conditions_.clear();
}

std::optional<LogLevel> Log::levelNamed(std::string_view name) {
    if (name == "debug") return LogLevel::Debug;
    if (name == "info") return LogLevel::Info;
    if (name == "warn") return LogLevel::Warn;
    if (name == "error") return LogLevel::Error;
    return std::nullopt;
}

namespace {

// The patterns most lines use, plain text with %d and %s only, without printf's machinery; false
// (having taken nothing from `args`) for any other pattern.
bool formatPlain(const char* fmt, va_list args, std::string* out) {
    // The whole pattern is checked before anything is formatted. "%5d", "%ld", "%%" and a lone %
    // at the end all fail here, which leaves out untouched for the general path.
    for (const char* at = fmt; *at; ++at) {
        if (*at == '%' && at[1] != 'd' && at[1] != 's') return false;
        if (*at == '%') ++at;
    }
    for (const char* at = fmt; *at; ++at) {
        if (*at != '%') {
            const char* run = at;
            while (at[1] && at[1] != '%') ++at;
            out->append(run, static_cast<size_t>(at - run + 1));
        } else if (*++at == 'd') {
            // Room enough for any 32-bit int: the longest, -2147483648, has 11 characters.
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, va_arg(args, int)).ptr;
            out->append(digits, end);
        } else {
            const char* text = va_arg(args, const char*);
            out->append(text ? text : "(null)");
        }
    }
    return true;
}

std::string formatV(const char* fmt, va_list args) {
    std::string plain;
    va_list plainArgs;
    // Reading arguments uses up a va_list, so each attempt gets its own copy and the original
    // remains for the last one.
    va_copy(plainArgs, args);
    const bool isPlain = formatPlain(fmt, plainArgs, &plain);
    va_end(plainArgs);
    if (isPlain) return plain;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0) return fmt;  // a broken format: keep at least the pattern
    // needed leaves out the terminator, so 511 characters still fit in the 512 bytes, while 512
    // would be cut and go to the larger buffer.
    if (static_cast<size_t>(needed) < sizeof small) return std::string(small, static_cast<size_t>(needed));
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, args);
    big.resize(static_cast<size_t>(needed));
    return big;
}

}  // namespace

// A macro because va_start must run in the variadic function itself. It declares text in the
// caller's scope, where it outlives the write that only views it.
#define ENGINE_FORMAT_ARGS(fmt, text) \
    va_list args;                     \
    va_start(args, fmt);              \
    std::string text = formatV(fmt, args); \
    va_end(args)

void logTag(const char* tag, const char* fmt, ...) {
    ENGINE_FORMAT_ARGS(fmt, text);
    Log::instance().write('D', tag ? tag : "", text);
}

void log(const char* fmt, ...) {
    ENGINE_FORMAT_ARGS(fmt, text);
    Log::instance().write('D', Log::kGameTag, text);
}

void logError(const char* fmt, ...) {
    ENGINE_FORMAT_ARGS(fmt, text);
    Log::instance().write('E', "engine", text);
}

void logExplainedError(const char* fmt, ...) {
    ENGINE_FORMAT_ARGS(fmt, text);
    // Stored as an error but echoed by the rule for debug lines, so it stays in lines() even when
    // the console does not show it.
    Log::instance().write('E', "engine", text, LogLevel::Debug);
}

void logInfoOnce(const char* condition, const char* fmt, ...) {
    // The condition decides, not the message: a second call with other arguments is dropped before
    // any formatting.
    if (!Log::instance().firstTime(condition)) return;
    ENGINE_FORMAT_ARGS(fmt, text);
    Log::instance().write('I', "engine", text);
}

void logWarn(const char* tag, const char* fmt, ...) {
    ENGINE_FORMAT_ARGS(fmt, text);
    Log::instance().write('W', tag ? tag : "", text);
}

#undef ENGINE_FORMAT_ARGS

}  // namespace engine
