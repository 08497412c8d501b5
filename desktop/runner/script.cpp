// The script reader and player, in the order of this file:
//   a line's words and numbers          trim, withoutComment, words, restAfter, parseInt, parseNumber,
//                                       requireCount (counts: at most a day of frames)
//   a line to a command                 parseTarget, parseTouch, parseExpect, parseStore, parseLine
//   playing a command                   runExpect (the checks), runCommand (every other verb)
//   reading a file                      notAFile, readScriptFile (regular files within the size limit)
//   a whole script and its includes     Script::Budget (the limits of the expansion), Script::Place
//                                       (where included lines stand), parse, read, include, load
//   playing a script                    Script::run (a failure named by the line and its place)
#include "script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <ostream>
#include <sstream>
#include <system_error>

#include "engine/sprite.h"
#include "engine/store.h"

namespace harness {
namespace {

// Turns the text of a script into a flat list of commands and plays them on a Game one by one.
// Reading is strict: each line is split into words, checked and stored as a Command, so a
// malformed line stops the script before anything is played. Includes are read in place and
// recursively, adding to the same list, while one shared Budget bounds the whole expansion. What
// depends on the running game, such as whether a node exists and where it is, is looked up only
// when the command runs. Every refusal travels as a ScriptError, which the layers above rewrap so
// that it names the top script's line.
ScriptError fail(int line, const std::string& reason) { return ScriptError(line, reason); }

// The carriage return counts as a blank, so a file with CRLF line ends reads like one with plain
// newlines. Blanks between words stay.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A comment starts with '#' at the start of the line or after a blank, so texts may hold '#'.
std::string withoutComment(const std::string& raw) {
    // For "tap a#b # go" the first '#' follows 'b' and is kept, the second follows a blank, and
    // the result is "tap a#b " with the trailing blank left for trim to cut.
    for (size_t i = 0; i < raw.size(); ++i)
        if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) return raw.substr(0, i);
    return raw;
}

// Runs of white space separate words and vanish here, so a text argument whose inner spacing
// matters is taken with restAfter instead.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The text after the first `skip` words of the line, spaces inside kept.
std::string restAfter(const std::string& line, int skip) {
    // Each round steps over blanks and then over one word. For "echo  a  b" with skip 1, pos stops
    // at 4, just after "echo", and the trimmed rest is "a  b".
    size_t pos = 0;
    for (int i = 0; i < skip; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        // The line ended within the skipped words, so nothing follows them. Callers take the empty
        // result as a missing text or as an empty value.
        if (pos == std::string::npos) return "";
    }
    return trim(line.substr(pos));
}

// Accepts a decimal whole number, sign allowed, from -1000000000 to 1000000000, and leaves out
// untouched on failure. That range fits an int.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // A leftover character refuses words like "12x". On overflow strtol returns the largest or
    // smallest long, which lies outside the range, so the same test refuses it without looking at
    // errno.
    if (*end != '\0' || v < -1000000000L || v > 1000000000L) return false;
    out = int(v);
    return true;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan" and gives infinity for something like 1e999; the finite
    // test refuses them, so callers can compare the number with their limits without thinking of
    // NaN. Unlike parseInt, this may have written out even when it returns false.
    return *end == '\0' && std::isfinite(out);
}

// The bounds are checked while the script is read, so a mistyped huge count is refused at once
// instead of keeping the game busy. The value in what names the argument in the message.
int requireCount(const std::string& s, int line, const std::string& what) {
    int n = 0;
    if (!parseInt(s, n) || n < 0 || n > kMostFrames)
        throw fail(line, what + " must be a whole number of 0 to " + std::to_string(kMostFrames) +
                             " (a day of frames), not '" + s + "'");
    return n;
}

// A comma decides the kind: "120,45.5" becomes a point, and "a,b" is an error rather than a path,
// so a node whose name holds a comma cannot be addressed. Exactly one of point and path is filled
// in, and a path is never empty; pointOf and the rub check depend on this.
Target parseTarget(const std::string& word, int line) {
    Target t;
    const size_t comma = word.find(',');
    if (comma != std::string::npos) {
        double x = 0, y = 0;
        if (!parseNumber(word.substr(0, comma), x) || !parseNumber(word.substr(comma + 1), y))
            throw fail(line, "bad target '" + word + "': a point is X,Y in design units");
        t.point = engine::Vec2(float(x), float(y));
        return t;
    }
    // A slash at either end or a doubled one would mean an empty name at some step of the path.
    if (word.empty() || word.front() == '/' || word.back() == '/' || word.find("//") != std::string::npos)
        throw fail(line, "bad target '" + word + "': a node path is name/name/...");
    t.path = word;
    return t;
}

void expectWords(const std::vector<std::string>& w, size_t n, int line, const std::string& usage) {
    if (w.size() != n) throw fail(line, "usage: " + usage);
}

// "[steps N]" / "moves N" style trailing option at w[at].
int optionalCount(const std::vector<std::string>& w, size_t at, const std::string& keyword, int fallback,
                  int line, const std::string& usage) {
    // The option is all or nothing: the line ends at w[at] and the fallback holds, or exactly the
    // keyword and a number follow. With at 2, "move a" gives the fallback, "move a steps 5" gives
    // 5, and "move a steps" is a usage error.
    if (w.size() == at) return fallback;
    if (w.size() != at + 2 || w[at] != keyword) throw fail(line, "usage: " + usage);
    return requireCount(w[at + 1], line, keyword);
}

// Takes the command with verb and line already set by parseLine and adds the targets and the
// count. Word counts are checked before any w[i] is read.
Command parseTouch(const std::vector<std::string>& w, Command c) {
    const int line = c.line;
    if (c.verb == "tap" || c.verb == "press") {
        expectWords(w, 2, line, c.verb + " TARGET");
        c.target = parseTarget(w[1], line);
    } else if (c.verb == "move") {
        const std::string usage = "move TARGET [steps N]";
        if (w.size() < 2) throw fail(line, "usage: " + usage);
        c.target = parseTarget(w[1], line);
        c.count = optionalCount(w, 2, "steps", 1, line, usage);
    } else if (c.verb == "drag") {
        const std::string usage = "drag TARGET to TARGET [steps N]";
        if (w.size() < 4 || w[2] != "to") throw fail(line, "usage: " + usage);
        c.target = parseTarget(w[1], line);
        c.second = parseTarget(w[3], line);
        c.count = optionalCount(w, 4, "steps", 8, line, usage);
    } else {  // rub
        const std::string usage = "rub TARGET over TARGET moves N";
        if (w.size() != 6 || w[2] != "over" || w[4] != "moves") throw fail(line, "usage: " + usage);
        c.target = parseTarget(w[1], line);
        c.second = parseTarget(w[3], line);
        // A point leaves path empty, and Game::rub takes only node paths.
        if (!c.target.path.size() || !c.second.path.size()) throw fail(line, "rub needs two node paths");
        c.count = requireCount(w[5], line, "moves");
    }
    return c;
}

// Fills in what plus the fields that runExpect reads for that check: args for texts and names,
// count for numbers, target for nodes. A new check needs a branch in both functions, since
// runExpect passes silently over a what it does not know.
Command parseExpect(const std::vector<std::string>& w, const std::string& raw, Command c) {
    const int line = c.line;
    if (w.size() < 2) throw fail(line, "usage: expect WHAT ...");
    c.what = w[1];
    // Taken from the raw line, so a searched text keeps its inner spacing, as in "expect log two
    // blanks".
    const std::string rest = restAfter(raw, 2);
    auto needText = [&](const std::string& usage) {
        if (rest.empty()) throw fail(line, "usage: " + usage);
        c.args = {rest};
    };
    if (c.what == "scene") {
        expectWords(w, 3, line, "expect scene CLASSNAME");
        c.args = {w[2]};
    } else if (c.what == "store") {
        if (w.size() < 4) throw fail(line, "usage: expect store KEY VALUE");
        // The value is everything after the key, so "expect store name Big Bus" compares with "Big
        // Bus".
        c.args = {w[2], restAfter(raw, 3)};
    } else if (c.what == "sound" || c.what == "no-sound") {
        needText("expect " + c.what + " TEXT");
    } else if (c.what == "log") {
        needText("expect log TEXT");
    } else if (c.what == "url") {
        needText("expect url TEXT");
    } else if (c.what == "ad") {
        expectWords(w, 4, line, "expect ad METHOD N");
        c.args = {w[2]};
        if (!parseInt(w[3], c.count)) throw fail(line, "expect ad: '" + w[3] + "' is not a whole number");
    } else if (c.what == "exit") {
        expectWords(w, 3, line, "expect exit CODE");
        if (!parseInt(w[2], c.count)) throw fail(line, "expect exit: '" + w[2] + "' is not a whole number");
    } else if (c.what == "visible" || c.what == "hidden") {
        expectWords(w, 3, line, "expect " + c.what + " PATH");
        c.target = parseTarget(w[2], line);
    } else if (c.what == "picture") {
        expectWords(w, 4, line, "expect picture PATH NAME");
        c.target = parseTarget(w[2], line);
        c.args = {w[3]};
    } else if (c.what == "opacity") {
        expectWords(w, 4, line, "expect opacity PATH N");
        c.target = parseTarget(w[2], line);
        c.count = requireCount(w[3], line, "opacity");
        if (c.count > 255) throw fail(line, "opacity goes from 0 to 255");
    } else {
        throw fail(line, "unknown check 'expect " + c.what + "'");
    }
    // These checks look up target.path through nodeAt, and for a point that path would be empty.
    if ((c.what == "visible" || c.what == "hidden" || c.what == "picture" || c.what == "opacity") &&
        c.target.point)
        throw fail(line, "expect " + c.what + " needs a node path, not a point");
    return c;
}

Command parseStore(const std::vector<std::string>& w, const std::string& raw, Command c) {
    // A string may hold several words or none: "store name string" stores an empty text. A bool or
    // an int takes exactly one word.
    if (w.size() < 3 || (w[2] != "bool" && w[2] != "int" && w[2] != "string") || (w[2] != "string" && w.size() != 4))
        throw fail(c.line, "usage: store KEY bool|int|string VALUE");
    const std::string value = restAfter(raw, 3);
    if (w[2] == "bool" && value != "true" && value != "false")
        throw fail(c.line, "store " + w[1] + ": a bool is true or false");
    // The number is parsed only to refuse a bad one early; args keeps the text together with its
    // type, and the conversion happens when the value is written.
    int ignored = 0;
    if (w[2] == "int" && !parseInt(value, ignored)) throw fail(c.line, "store " + w[1] + ": not a whole number");
    c.args = {w[1], w[2], value};
    return c;
}

// Expects a line already stripped of its comment and trimmed. The number in line is the one within
// the file being read; read replaces it afterwards for included commands.
Command parseLine(const std::string& raw, int line) {
    const std::vector<std::string> w = words(raw);
    Command c;
    c.line = line;
    // Needs at least one word, which read ensures by skipping lines without any.
    c.verb = w[0];
    if (c.verb == "wait") {
        expectWords(w, 2, line, "wait SECONDS");
        if (!parseNumber(w[1], c.seconds) || c.seconds < 0) throw fail(line, "wait: '" + w[1] + "' is not a time in seconds");
        if (c.seconds > kLongestWait) throw fail(line, "wait: at most " + std::to_string(int(kLongestWait)) + " s");
    } else if (c.verb == "frames") {
        expectWords(w, 2, line, "frames N");
        c.count = requireCount(w[1], line, "frames");
    } else if (c.verb == "tap" || c.verb == "press" || c.verb == "move" || c.verb == "drag" || c.verb == "rub") {
        return parseTouch(w, c);
    } else if (c.verb == "sync") {
        if (w.size() < 2 || w.size() > 3 || w[1] != "network") throw fail(line, "usage: sync network [SECONDS]");
        // The default wait when no seconds are given. Unlike "wait", this is real time and not
        // game time, hence its own bound of 60 s.
        c.seconds = 5;
        if (w.size() == 3 && (!parseNumber(w[2], c.seconds) || c.seconds < 0 || c.seconds > 60))
            throw fail(line, "sync network: '" + w[2] + "' is not a time of 0 to 60 s");
    } else if (c.verb == "release" || c.verb == "back" || c.verb == "relaunch") {
        expectWords(w, 1, line, c.verb);
    } else if (c.verb == "screenshot") {
        expectWords(w, 2, line, "screenshot FILE.png");
        if (!hasPngName(w[1])) throw fail(line, "screenshot: the file must end in .png");
        c.args = {w[1]};
    } else if (c.verb == "dump") {
        if (w.size() != 2 || (w[1] != "tree" && w[1] != "store")) throw fail(line, "usage: dump tree | dump store");
        c.what = w[1];
    } else if (c.verb == "store") {
        return parseStore(w, raw, c);
    } else if (c.verb == "echo") {
        c.args = {restAfter(raw, 1)};
    } else if (c.verb == "expect") {
        return parseExpect(w, raw, c);
    } else {
        throw fail(line, "unknown command '" + c.verb + "'");
    }
    return c;
}

// A missing node is a failure here, also for "expect hidden": that check passes only for a node
// that exists and is not shown.
engine::Node* nodeAt(Game& game, const Command& c) {
    engine::Node* node = game.find(c.target.path);
    if (!node) throw fail(c.line, "no node at " + c.target.path);
    return node;
}

// Walks up to the root, because a visible node under an invisible parent does not show. Opacity
// and position play no part.
bool shownWithAncestors(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

void check(bool ok, const Command& c, const std::string& message) {
    if (!ok) throw fail(c.line, message);
}

// Each failed check throws through check, with the value found where there is one. The sound, log,
// url and ad checks leave sinceLastCheck at its default of true, so what they find depends on the
// checks of the same kind before them.
void runExpect(Game& game, const Command& c) {
    const std::string& w = c.what;
    if (w == "scene") {
        const std::string now = game.sceneClass();
        check(now == c.args[0], c, "expected scene " + c.args[0] + ", the running screen is '" + now + "'");
    } else if (w == "store") {
        const std::string now = game.storeValue(c.args[0]);
        check(now == c.args[1], c, "expected store " + c.args[0] + " = " + c.args[1] + ", found " + now);
    } else if (w == "sound") {
        check(game.sawSound(c.args[0]), c, "no sound containing '" + c.args[0] + "' played since the last sound check");
    } else if (w == "no-sound") {
        // Goes through sawSound like "expect sound", so the two share one mark and each affects
        // where the other starts looking.
        check(!game.sawSound(c.args[0]), c, "a sound containing '" + c.args[0] + "' played since the last sound check");
    } else if (w == "log") {
        check(game.sawLog(c.args[0]), c, "no log line containing '" + c.args[0] + "' since the last log check");
    } else if (w == "url") {
        check(game.sawURL(c.args[0]), c, "no URL containing '" + c.args[0] + "' was opened since the last URL check");
    } else if (w == "ad") {
        check(game.sawAd(c.args[0], c.count), c,
              "no call " + c.args[0] + "(" + std::to_string(c.count) + ") since the last ad check");
    } else if (w == "exit") {
        // Checked before the status, so a game still running is reported as such rather than by a
        // status it never set.
        check(game.exited(), c, "the game has not exited");
        check(game.exitStatus() == c.count, c, "the game exited with " + std::to_string(game.exitStatus()));
    } else if (w == "visible") {
        check(shownWithAncestors(nodeAt(game, c)), c, c.target.path + " is hidden (itself or an ancestor)");
    } else if (w == "hidden") {
        check(!shownWithAncestors(nodeAt(game, c)), c, c.target.path + " is visible");
    } else if (w == "picture") {
        auto* sprite = dynamic_cast<engine::Sprite*>(nodeAt(game, c));
        // Must come before the name is read, since the cast gives null for a node that is not a
        // sprite.
        check(sprite != nullptr, c, c.target.path + " is not a sprite");
        const std::string& name = sprite->getPictureName();
        const std::string& want = c.args[0];
        // The end of the name is enough: "bus.png" matches "menu/bus.png", and "minibus.png" too.
        // The length test comes first because the unsigned subtraction would wrap for a shorter
        // name and compare would throw.
        const bool endsWith = name.size() >= want.size() && name.compare(name.size() - want.size(), want.size(), want) == 0;
        check(endsWith, c, c.target.path + " shows '" + name + "', not '" + want + "'");
    } else if (w == "opacity") {
        const int now = nodeAt(game, c)->getOpacity();
        check(now == c.count, c, c.target.path + " has opacity " + std::to_string(now));
    }
}

// Resolves a target at the moment of the command, so a path means the node's centre as it stands
// then. The lookup before centerOf makes a missing node fail with the script's line.
engine::Vec2 pointOf(Game& game, const Target& t, int line) {
    if (t.point) return *t.point;
    if (!game.find(t.path)) throw fail(line, "no node at " + t.path);
    return game.centerOf(t.path);
}

void runCommand(Game& game, const Command& c, std::ostream& out) {
    const std::string& v = c.verb;
    if (v == "wait") {
        game.advance(c.seconds);
    } else if (v == "frames") {
        game.frames(c.count);
    } else if (v == "sync") {
        // A timeout only leaves a note in the output, and the script goes on. A script that
        // depends on the content needs an expect after it.
        if (!game.syncNetwork(c.seconds)) out << "line " << c.line << ": the network was still busy after " << c.seconds << " s\n";
    } else if (v == "tap") {
        game.tap(pointOf(game, c.target, c.line));
    } else if (v == "press") {
        game.press(pointOf(game, c.target, c.line));
    } else if (v == "move") {
        game.move(pointOf(game, c.target, c.line), c.count);
    } else if (v == "release") {
        game.release();
    } else if (v == "drag") {
        game.press(pointOf(game, c.target, c.line));
        // The second target is resolved after the press, so a node that the press moved or created
        // is found where it is now.
        game.move(pointOf(game, c.second, c.line), c.count);
        game.release();
    } else if (v == "rub") {
        if (!game.find(c.target.path)) throw fail(c.line, "no node at " + c.target.path);
        if (!game.find(c.second.path)) throw fail(c.line, "no node at " + c.second.path);
        game.rub(c.target.path, c.second.path, c.count);
    } else if (v == "back") {
        game.back();
    } else if (v == "screenshot") {
        if (!game.screenshot(c.args[0])) throw fail(c.line, "could not write screenshot " + c.args[0]);
    } else if (v == "dump") {
        out << (c.what == "tree" ? game.dumpTree() : game.dumpStore()) << std::flush;
    } else if (v == "relaunch") {
        game.relaunch();
    } else if (v == "echo") {
        out << c.args[0] << std::endl;  // flushed: whoever watches the run sees how far it got
    } else if (v == "store") {
        const StoreValue sv{c.args[0], c.args[1], c.args[2]};
        // Fetched for each command and not kept, because ending the game, as a relaunch does,
        // resets the engine's singletons.
        auto* store = engine::UserDefault::instance();
        if (sv.type == "bool") store->setBoolForKey(sv.key, sv.value == "true");
        else if (sv.type == "int") store->setIntegerForKey(sv.key, std::atoi(sv.value.c_str()));
        else store->setStringForKey(sv.key, sv.value);
    } else if (v == "expect") {
        runExpect(game, c);
    }
}

// What a path is when it is not a script to read.
std::string notAFile(const std::filesystem::file_status& status) {
    using std::filesystem::file_type;
    switch (status.type()) {
        case file_type::not_found: return "no such file";
        case file_type::directory: return "a folder, not a file";
        case file_type::character:
        case file_type::block: return "a device, not a file";
        case file_type::fifo: return "a pipe, not a file";
        case file_type::socket: return "a socket, not a file";
        default: return "not a regular file";
    }
}

// The text of a script file: a regular file (a device or a pipe could be endless, and opening a
// pipe waits for a writer) of at most kLargestScriptFile bytes, read in pieces so that a file
// that grows while it is read stops at the limit too. `failure` starts each reason.
std::string readScriptFile(const std::filesystem::path& path, int line, const std::string& failure) {
    const std::string name = failure + path.string() + ": ";
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing file may also set error; it is let through so that the next line words it with
    // notAFile. Other failures, such as a folder that may not be searched, give the system's
    // message.
    if (error && status.type() != std::filesystem::file_type::not_found) throw fail(line, name + error.message());
    if (!std::filesystem::is_regular_file(status)) throw fail(line, name + notAFile(status));
    const std::string tooLarge = name + "larger than " + std::to_string(kLargestScriptFile >> 20) + " MiB";
    // An early refusal that saves reading a large file. When the size cannot be had, file_size
    // returns its largest value, so error is tested as well and the loop below keeps the limit.
    if (std::filesystem::file_size(path, error) > kLargestScriptFile && !error) throw fail(line, tooLarge);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw fail(line, name + "cannot open it");
    try {
        std::string text;
        char piece[64 * 1024];
        // The last piece is usually short, which makes read fail although bytes arrived, so gcount
        // is asked too. A file of 150 KiB comes as 64, 64 and 22 KiB, then a read of nothing ends
        // the loop.
        while (in.read(piece, sizeof piece) || in.gcount() > 0) {
            if (text.size() + size_t(in.gcount()) > kLargestScriptFile) throw fail(line, tooLarge);
            text.append(piece, size_t(in.gcount()));
        }
        // Tells a real read error from the plain end of the file, which also stops the loop;
        // without it a cut-off script would be played as if complete.
        if (in.bad()) throw fail(line, name + "a read failed");
        return text;
    } catch (const std::bad_alloc&) {
        throw fail(line, name + "out of memory");
    }
}

}  // namespace

ScriptError::ScriptError(int l, const std::string& r)
    : std::runtime_error("line " + std::to_string(l) + ": " + r), line(l), reason(r) {}

std::string Target::text() const {
    if (!point) return path;
    std::ostringstream out;
    out << point->x << ',' << point->y;
    return out.str();
}

// One object serves the top script and all its includes, passed by reference, and its counts only
// grow. A file included three times is therefore charged three times.
struct Script::Budget {
    size_t commands = 0;
    size_t textBytes = 0;

    // Counts what a line adds to the expansion; past a limit the line is refused.
    void charge(size_t addedCommands, size_t addedBytes, int line) {
        commands += addedCommands;
        textBytes += addedBytes;
        // Reaching a limit exactly is still allowed; the line that goes beyond it is the one
        // named.
        if (commands > kMostScriptCommands)
            throw fail(line, "with its includes the script grows past " + std::to_string(kMostScriptCommands) +
                                 " commands (a script included over and over?)");
        if (textBytes > kMostScriptText)
            throw fail(line, "with its includes the script grows past " + std::to_string(kMostScriptText >> 20) +
                                 " MiB of text (a script included over and over?)");
    }
};

struct Script::Place {
    int depth = 0;
    int line = 0;        // included lines: the line of the top script's include they stand at
    std::string via;     // "FILE line N > " of each include on the way below the first
    std::string file;    // included lines: their file, as its include line names it
    std::string originOf(int lineNo) const { return via + file + " line " + std::to_string(lineNo); }
};

Script Script::parse(const std::string& text, const std::string& baseDir) {
    Script script;
    Budget budget;
    budget.charge(0, text.size(), 0);
    script.read(text, baseDir, Place{}, budget);
    return script;
}

// Every line counts against the budget, includes and their places too: a script whose includes
// include each other many times over stops at the limit, however little each file holds.
void Script::read(const std::string& text, const std::string& baseDir, const Place& at, Budget& budget) {
    // Declared outside the try so that the handler at the end can still name the line at which
    // memory ran out.
    int lineNo = 1;
    // True while the top script has held nothing but store lines. Those go to preset_, which run
    // does not play; a store line after another command or an include, or inside an included file,
    // is an ordinary command.
    bool leading = at.depth == 0;
    try {
        for (size_t start = 0; start < text.size(); ++lineNo) {
            // A last line without a newline ends at the text's size. start then becomes size + 1,
            // which ends the loop.
            const size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = trim(withoutComment(text.substr(start, end - start)));
            start = end + 1;
            if (line.empty()) continue;
            const std::vector<std::string> w = words(line);
            if (w.empty()) continue;  // other white space only (a vertical tab, a form feed): a blank line
            if (w[0] == "include") {
                if (w.size() != 2) throw fail(lineNo, "usage: include FILE");
                budget.charge(1, 0, lineNo);
                const Place inner = at.depth == 0 ? Place{1, lineNo, "", w[1]}
                                                  : Place{at.depth + 1, at.line, at.originOf(lineNo) + " > ", w[1]};
                // Reads the whole file before the next line here, so its commands land in
                // commands_ just where the include stands.
                include(w[1], baseDir, lineNo, inner, budget);
                leading = false;
                continue;
            }
            Command c = parseLine(line, lineNo);
            if (leading && c.verb == "store") {
                budget.charge(1, 0, lineNo);
                preset_.push_back({c.args[0], c.args[1], c.args[2]});
                continue;
            }
            leading = false;
            // Done after parseLine, whose errors must carry the line within this file: include
            // adds the outer places to those itself.
            if (at.depth > 0) {
                c.origin = at.originOf(lineNo);
                c.line = at.line;
            }
            // The origin is charged as text because each included command stores its own copy,
            // which grows with the nesting. The line passed is lineNo and not c.line, as a refusal
            // here is also rewrapped by include.
            budget.charge(1, c.origin.size(), lineNo);
            commands_.push_back(std::move(c));
        }
    } catch (const std::bad_alloc&) {
        throw fail(lineNo, "out of memory reading the script");
    }
}

// The included commands keep their own place in `origin` and stand at the top script's include
// line; an error below is named by its place in each file on the way, from the include at `line`.
void Script::include(const std::string& file, const std::string& baseDir, int line, const Place& at,
                     Budget& budget) {
    // Tested before the file is opened, so a script that includes itself ends here. The top
    // script's own includes have depth 1.
    if (at.depth > kDeepestInclude)
        throw fail(line, "include: scripts nested deeper than " + std::to_string(kDeepestInclude) +
                             " (an include loop?)");
    // Relative to the folder of the including file, not of the top script; an absolute path
    // replaces the folder.
    const std::filesystem::path path = std::filesystem::path(baseDir) / file;
    const std::string text = readScriptFile(path, line, "include: cannot read ");
    budget.charge(0, text.size(), line);
    try {
        read(text, path.parent_path().string(), at, budget);
    } catch (const ScriptError& e) {
        throw fail(line, file + " line " + std::to_string(e.line) + ": " + e.reason);
    }
}

Script Script::load(const std::string& path) {
    const std::string text = readScriptFile(path, 0, "cannot read script ");
    const std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent folder, so includes are then looked up in the current one.
    return parse(text, dir.empty() ? "." : dir);
}

// Plays the commands in order and stops at the first failure by throwing; the commands after it do
// not run. Whatever the exception, it leaves as a ScriptError with the top script's line and, for
// an included command, its origin.
void Script::run(Game& game, std::ostream& out) const {
    for (const Command& c : commands_) {
        const auto where = [&](const std::string& reason) {
            return c.origin.empty() ? reason : c.origin + ": " + reason;
        };
        try {
            runCommand(game, c, out);
        } catch (const ScriptError& e) {
            if (c.origin.empty()) throw;
            throw ScriptError(c.line, where(e.reason));
        } catch (const std::bad_alloc&) {
            throw ScriptError(c.line, where("out of memory"));
        } catch (const std::exception& e) {
            // Errors thrown by the harness or the game know nothing of scripts, so they get their
            // line here.
            throw ScriptError(c.line, where(e.what()));
        }
    }
}

}  // namespace harness
