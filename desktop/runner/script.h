// Game scripts: one command a line, '#' starts a comment. A script drives a harness::Game and checks
// what the game did; the first failed check or bad step stops it with its line number.
#pragma once
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"

namespace harness {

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
    // Throws ScriptError on the first line that is not a valid command. `include FILE` lines are
    // replaced by that script's commands; FILE is relative to `baseDir` (the including script's
    // folder when loaded from a file).
    static Script parse(const std::string& text, const std::string& baseDir = ".");
    static Script load(const std::string& path);

    // The leading "store" lines, which set the store before the game launches.
    const std::vector<StoreValue>& presetStore() const { return preset_; }
    const std::vector<Command>& commands() const { return commands_; }

    // Runs every command on a launched game; dumps go to `out`. Throws ScriptError.
    void run(Game& game, std::ostream& out) const;

private:
    static Script parseNested(const std::string& text, const std::string& baseDir, int depth);
    void include(const std::string& file, const std::string& baseDir, int line, int depth);
    std::vector<StoreValue> preset_;
    std::vector<Command> commands_;
};

}  // namespace harness
