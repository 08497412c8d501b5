// Command-line options of the desktop game.
#pragma once
#include <optional>
#include <string>

#include "engine/log.h"

namespace desktop {

struct Options {
    bool headless = false;
    bool help = false;
    bool dumpTree = false;
    bool lenient = false;  // a player's run: a missing asset name is logged, not fatal
    engine::LogLevel consoleLevel = engine::LogLevel::Warn;
    std::string dataDir, resourceRoot, promotionURL, privacyURL, script, screenshot;
};

// Parses argv; on a bad argument returns nothing and fills `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace desktop
