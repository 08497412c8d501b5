/*
 * Turns the environment and the command line into one Options value, or into an error text for the
 * caller to print. Environment values are read first and the arguments after them, so an argument
 * wins over its variable. Flags set a bool, while options with a value go through a table of
 * pointers to their target strings. The log level and the screenshot name are checked once the
 * arguments are read, so that a wrong one is refused before any game starts.
 */
#include "options.h"

#include <cstdlib>
#include <map>

#include "harness.h"

namespace desktop {
namespace {

// getenv returns null for an unset variable, which a std::string cannot be built from; unset and
// empty both come out as "".
std::string fromEnvironment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Serves both GAME_LOG and --log; `source` names the one at fault in the message. On failure the
// level in `o` is left as it was.
bool readLogLevel(const std::string& name, const char* source, Options& o, std::string& error) {
    const std::optional<engine::LogLevel> level = engine::Log::levelNamed(name);
    if (level) {
        o.consoleLevel = *level;
        return true;
    }
    error = std::string(source) + ": unknown log level \"" + engine::printable(name) +
            "\" (debug, info, warn or error)";
    return false;
}

}  // namespace

// Written by hand: an option added to or dropped from parseOptions needs its line changed here
// too.
const char* usageText() {
    return "usage: game [options]\n"
           "  --headless          no window: a fixed clock, frames drawn only for screenshots\n"
           "  --data DIR          the writable folder (default: the per-user folder in a window,\n"
           "                      a fresh temporary one headless or with a script)\n"
           "  --resources DIR     the asset folder (default: the build's Resources)\n"
           "  --promotion URL     base address of the promotion server (env GAME_PROMOTION_URL)\n"
           "  --privacy URL       base address of the privacy page (env GAME_PRIVACY_URL)\n"
           "  --script FILE       play a script (see README)\n"
           "  --screenshot FILE   write a PNG (a name ending in .png) after the script, or at exit\n"
           "  --dump-tree         print the node tree after the script, or at exit\n"
           "  --lenient           a missing asset name is logged and play goes on, as in a player's\n"
           "                      window (default headless or with a script: it stops the run)\n"
           "  --log LEVEL         debug, info, warn or error: the least level of the log lines\n"
           "                      printed (env GAME_LOG; default warn; debug prints every line)\n"
           "  --help              this text\n"
           "In the window: mouse = touch, Escape/Backspace = back key, F12 = screenshot.\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    o.promotionURL = fromEnvironment("GAME_PROMOTION_URL");
    o.privacyURL = fromEnvironment("GAME_PRIVACY_URL");
    const std::string environmentLevel = fromEnvironment("GAME_LOG");
    // An unknown level in the variable ends the parse here, even if --log or --help is on the
    // command line.
    if (!environmentLevel.empty() && !readLogLevel(environmentLevel, "GAME_LOG", o, error)) return std::nullopt;
    std::string logLevel;
    // The pointers lead into the local `o` and `logLevel`, so the table is only good within this
    // call. --log goes to a string first, as it still has to be turned into a level.
    const std::map<std::string, std::string*> valued = {
        {"--data", &o.dataDir},           {"--resources", &o.resourceRoot}, {"--promotion", &o.promotionURL},
        {"--privacy", &o.privacyURL},     {"--script", &o.script},          {"--screenshot", &o.screenshot},
        {"--log", &logLevel},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--dump-tree") {
            o.dumpTree = true;
        } else if (arg == "--lenient") {
            o.lenient = true;
        } else if (arg == "--help" || arg == "-h") {
            // Only noted: the parse goes on, so a bad option after --help is still an error.
            o.help = true;
        } else if (auto it = valued.find(arg); it != valued.end()) {
            // The next argument is taken as the value whatever it looks like: `--data --headless`
            // names a folder "--headless". When an option is repeated, the last value stays.
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            *it->second = argv[++i];
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // After the loop, so only the last --log is checked; an empty value counts as not given.
    if (!logLevel.empty() && !readLogLevel(logLevel, "--log", o, error)) return std::nullopt;
    if (!o.screenshot.empty() && !harness::hasPngName(o.screenshot)) {
        error = "--screenshot: the file must end in .png";
        return std::nullopt;
    }
    return o;
}

}  // namespace desktop
