// Game scripts: one command a line, '#' starts a comment. A script drives a harness::Game and checks
// what the game did; the first failed check or bad step stops it with its line number.
#pragma once
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"

namespace harness {

// What a script may ask for. Scripts come from anyone (a bug report's script is replayed), so
// these bound the memory and time of reading one; each is far above the real scripts (the longest
// walkthrough 264 commands with its include; the largest file, the store kill test's, 1.2 MB of
// stored values).
constexpr size_t kLargestScriptFile = size_t(8) << 20;  // bytes of one file (8 MiB)
// With every include expanded: commands and include lines, and bytes of text (each file counted
// every time it is included, and the "FILE line N" places of the included commands).
constexpr size_t kMostScriptCommands = 100000;
constexpr size_t kMostScriptText = size_t(32) << 20;  // 32 MiB
constexpr int kDeepestInclude = 8;
constexpr double kLongestWait = 86400;  // seconds: a day of game time, far beyond any level
// Frames, steps and moves: the frames of the longest wait at the game's 30 frames a second.
constexpr int kMostFrames = int(kLongestWait) * 30;

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& reason);
    int line;
    std::string reason;
};

// A touch target: a design point or a node path.
struct Target {
    std::optional<engine::Vec2> point;
    std::string path;
    std::string text() const;
};

struct Command {
    int line = 0;
    std::string verb;               // "wait", "tap", "expect" ...
    std::string what;               // expect/dump: the kind ("scene", "store", "tree" ...)
    std::vector<std::string> args;  // the remaining words; a free text is one argument
    Target target, second;          // touch commands
    int count = 1;                  // frames, steps, moves, expected numbers
    double seconds = 0;
    // For a command of an included script: "FILE line N" (its `line` is the include's line).
    std::string origin;
};

class Script {
public:
    // Throws ScriptError on the first line that is not a valid command, on a script past a limit
    // above, and when memory runs out. `include FILE` lines are replaced by that script's commands;
    // FILE is relative to `baseDir` (the including script's folder when loaded from a file). Only
    // regular files are read: a folder, a device or a pipe is refused.
    static Script parse(const std::string& text, const std::string& baseDir = ".");
    static Script load(const std::string& path);

    // The leading "store" lines, which set the store before the game launches.
    const std::vector<StoreValue>& presetStore() const { return preset_; }
    const std::vector<Command>& commands() const { return commands_; }

    // Runs every command on a launched game; dumps go to `out`. Throws ScriptError.
    void run(Game& game, std::ostream& out) const;

private:
    struct Budget;  // what the whole expansion has used of the limits
    struct Place;   // where the lines being read stand in the whole script
    // Appends the commands of `text`, included ones too, straight to this script: each command is
    // made once, where it stays.
    void read(const std::string& text, const std::string& baseDir, const Place& at, Budget& budget);
    void include(const std::string& file, const std::string& baseDir, int line, const Place& at, Budget& budget);
    std::vector<StoreValue> preset_;
    std::vector<Command> commands_;
};

}  // namespace harness
