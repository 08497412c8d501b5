// A seeded random player: taps, drags, rubs and back keys over the whole game from launch. The seed
// is printed first, so any run can be replayed exactly:
//   shell_monkey --events N --seed S [--every-level-end] [--break FILE:truncated|random] [--enter-level]
// Blind events (random points, random nodes) mix with aimed ones: taps on visible nodes, drags from
// one visible node to another, rubs over a node, the banner's close, and, in a level, the targets
// whose stage gates are open now. It acts only through a player's input: touches and the back key.
// With --every-level-end the run fails unless every level's level-end popup was reached.
// --break plays on a copy of the assets with one file (a path under Resources) cut in half or
// overwritten with random bytes, in the player's lenient mode; --enter-level then fails the run
// unless some level was still entered.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "harness.h"
#include "levels/LevelFrame.h"

namespace {


struct Settings {
    long events = 10000;
    unsigned long seed = std::random_device{}();
    bool everyLevelEnd = false;
    bool enterLevel = false;
    std::string brokenFile, breakage;  // breakage: "truncated" or "random"
};

bool parseBreak(const std::string& arg, Settings& s) {
    const size_t colon = arg.rfind(':');
    if (colon == std::string::npos) return false;
    s.brokenFile = arg.substr(0, colon);
    s.breakage = arg.substr(colon + 1);
    return !s.brokenFile.empty() && (s.breakage == "truncated" || s.breakage == "random");
}

bool parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--every-level-end")) {
            s.everyLevelEnd = true;
        } else if (!std::strcmp(argv[i], "--enter-level")) {
            s.enterLevel = true;
        } else if (i + 1 < argc && !std::strcmp(argv[i], "--break")) {
            if (!parseBreak(argv[++i], s)) return false;
        } else if (i + 1 < argc && !std::strcmp(argv[i], "--events")) {
            s.events = std::strtol(argv[++i], nullptr, 10);
        } else if (i + 1 < argc && !std::strcmp(argv[i], "--seed")) {
            s.seed = std::strtoul(argv[++i], nullptr, 10);
        } else {
            return false;
        }
    }
    return s.events >= 0;
}

// A copy of the built assets with one file broken; removed again at the end of the run.
class BrokenAssets {
public:
    explicit BrokenAssets(const Settings& s) {
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() / ("monkey-assets-" + std::to_string(s.seed) + "-" + std::to_string(::getpid()));
        fs::copy(harness::defaultResourceRoot(), root_, fs::copy_options::recursive);
        const fs::path file = root_ / s.brokenFile;
        if (!fs::is_regular_file(file)) throw std::runtime_error("no asset " + s.brokenFile + " to break");
        const auto size = fs::file_size(file);
        if (s.breakage == "truncated") {
            fs::resize_file(file, size / 2);
            return;
        }
        std::mt19937 random(s.seed);
        std::string bytes(size, '\0');
        for (char& b : bytes) b = char(random() & 0xff);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    ~BrokenAssets() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

struct LevelTally {
    long events = 0;
    long stages = 0;  // sets completed (the completion sound)
    long popups = 0;
};

class Monkey {
public:
    Monkey(harness::Game& game, unsigned long seed) : game_(game), random_(seed) {}

    void event() {
        LevelFrame* level = dynamic_cast<LevelFrame*>(game_.screenLayer());
        if (level)
            levelEvent(*level);
        else
            screenEvent();
        game_.frames(1 + pick(4));
        tally(dynamic_cast<LevelFrame*>(game_.screenLayer()));
        if (game_.exited()) {
            ++exits_;
            game_.relaunch();
        }
    }
    int exits() const { return exits_; }
    const std::map<std::string, long>& visits() const { return visits_; }
    const LevelTally& level(int number) const { return levels_[number - 1]; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    engine::Vec2 randomPoint() { return engine::Vec2(float(pick(961)), float(pick(641))); }
    static bool onScreen(engine::Vec2 p) { return p.x >= 0 && p.x <= 960 && p.y >= 0 && p.y <= 640; }

    // Outside a level: mostly blind, with the overlays' close buttons aimed at now and then.
    void screenEvent() {
        if (pick(100) < 15 && tapVisible({"BigBannerPromotion/cross", "GamePlay/crossbtn"})) return;
        blindEvent();
    }

    // In a level: its armed targets most of the time, the banner while it waits for the banner,
    // time passing while nothing is armed (its timed steps run), and blind events in between.
    void levelEvent(LevelFrame& level) {
        if (level.busy && pick(100) < 60 && tapVisible({"BigBannerPromotion/cross", "GamePlay/crossbtn"})) return;
        const std::vector<const LevelFrame::Aim*> armed = level.armedAims();
        const int kind = pick(100);
        if (!armed.empty() && kind < 80) return useAim(level, *armed[size_t(pick(int(armed.size())))]);
        if (armed.empty() && kind < 50) return game_.advance(0.1 * (1 + pick(30)));
        blindEvent();
    }

    void blindEvent() {
        const int kind = pick(100);
        if (kind < 35) {
            game_.tap(randomPoint());
        } else if (kind < 65) {
            if (engine::Node* node = someVisibleNode()) tapAt(game_.centerOf(node));
        } else if (kind < 77) {
            game_.drag(randomPoint(), randomPoint(), 1 + pick(12));
        } else if (kind < 85) {
            engine::Node* from = someVisibleNode();
            engine::Node* to = someVisibleNode();
            if (from && to) dragBetween(game_.centerOf(from), game_.centerOf(to));
        } else if (kind < 90) {
            if (engine::Node* node = someVisibleNode()) rubOver(randomPoint(), worldBox(node), 4 + pick(60));
        } else if (kind < 91) {
            game_.back();  // rare: a back key and a "yes" end the game, which starts it afresh
        } else {
            game_.advance(0.1 * (1 + pick(30)));  // let timed sequences and polls run
        }
    }

    // A target the level's hit test takes: tapped, carried onto its drop target, or rubbed over its area.
    void useAim(LevelFrame& level, const LevelFrame::Aim& aim) {
        const engine::Rect box = aim.node->getBoundingBox();
        if (box.isEmpty()) return blindEvent();
        const engine::Node* space = aim.space ? aim.space : &level;
        const engine::Vec2 from = space->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
        engine::Node* target = aim.dropOn ? aim.dropOn() : nullptr;
        if (!target) return tapAt(from);
        const engine::Rect area = target->getBoundingBox();
        const engine::Vec2 lo = level.convertToWorldSpace(engine::Vec2(area.getMinX(), area.getMinY()));
        const engine::Vec2 hi = level.convertToWorldSpace(engine::Vec2(area.getMaxX(), area.getMaxY()));
        const engine::Rect worldArea(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        if (aim.scrub) return rubOver(from, worldArea, 30 + pick(240));
        dragBetween(from, engine::Vec2(worldArea.getMidX(), worldArea.getMidY()));
    }

    // Tries the paths in turn: the first one found and visible is tapped.
    bool tapVisible(std::initializer_list<const char*> paths) {
        for (const char* path : paths) {
            engine::Node* node = game_.find(path);
            if (node && visible(node) && !node->getBoundingBox().isEmpty()) {
                tapAt(game_.centerOf(node));
                return true;
            }
        }
        return false;
    }

    static bool visible(const engine::Node* node) {
        for (; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return true;
    }

    engine::Node* someVisibleNode() {
        engine::Node* screen = game_.screenLayer();
        if (!screen) return nullptr;
        std::vector<engine::Node*> nodes = engine::Node::drawOrder(screen, true);
        std::erase_if(nodes, [](engine::Node* n) { return n->getBoundingBox().isEmpty(); });
        if (nodes.empty()) return nullptr;
        return nodes[size_t(pick(int(nodes.size())))];
    }

    static engine::Rect worldBox(const engine::Node* node) {
        const engine::Size cs = node->getContentSize();
        const engine::Vec2 lo = node->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 hi = node->convertToWorldSpace(engine::Vec2(cs.width, cs.height));
        return engine::Rect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y));
    }

    void tapAt(engine::Vec2 p) {
        if (onScreen(p)) game_.tap(p);
    }

    void dragBetween(engine::Vec2 from, engine::Vec2 to) {
        if (onScreen(from) && onScreen(to)) game_.drag(from, to, 2 + pick(12));
    }

    // Each move lands on another corner of a diamond inside the area, so every one is a real move.
    void rubOver(engine::Vec2 from, const engine::Rect& area, int moves) {
        static constexpr engine::Vec2 kSpots[] = {{0.3f, 0.5f}, {0.5f, 0.3f}, {0.7f, 0.5f}, {0.5f, 0.7f}};
        if (!onScreen(from)) return;
        game_.press(from);
        for (int i = 0; i < moves; ++i) {
            const engine::Vec2 f = kSpots[i % 4];
            const engine::Vec2 p(area.getMinX() + area.size.width * f.x, area.getMinY() + area.size.height * f.y);
            game_.move(onScreen(p) ? p : from);
        }
        game_.release();
    }

    // The event is booked to the screen it ended on; a level's completions and popups to that level.
    void tally(LevelFrame* level) {
        ++visits_[game_.sceneClass()];
        auto* audio = engine::AudioEngine::instance();
        const std::vector<engine::AudioCall> calls = audio->calls();
        audio->clearCalls();  // a long run keeps no record of every sound
        if (!level) {
            popupLevel_ = nullptr;
            return;
        }
        LevelTally& t = levels_[size_t(level->config().number - 1)];
        ++t.events;
        for (const engine::AudioCall& call : calls)
            if (call.op == "playEffect" && call.file == "sounds/completion.mp3") ++t.stages;
        if (level->getChildByName("LevelUp") && popupLevel_ != level) {
            ++t.popups;
            popupLevel_ = level;
        } else if (!level->getChildByName("LevelUp")) {
            popupLevel_ = nullptr;
        }
    }

    harness::Game& game_;
    std::mt19937 random_;
    int exits_ = 0;
    std::map<std::string, long> visits_;  // events that ended on each screen
    std::vector<LevelTally> levels_ = std::vector<LevelTally>(levelTable().size());
    const LevelFrame* popupLevel_ = nullptr;  // the level whose popup is counted already
};

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: shell_monkey [--events N] [--seed S] [--every-level-end] "
                     "[--break FILE:truncated|random] [--enter-level]\n");
        return 2;
    }
    std::printf("monkey seed %lu, %ld events (replay: shell_monkey --events %ld --seed %lu)\n", settings.seed,
                settings.events, settings.events, settings.seed);
    std::fflush(stdout);
    engine::Log::instance().setEcho(false);

    std::optional<BrokenAssets> broken;
    harness::Options options;
    if (!settings.brokenFile.empty()) {
        try {
            broken.emplace(settings);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "shell_monkey: cannot break %s: %s\n", settings.brokenFile.c_str(), e.what());
            return 2;
        }
        options.resourceRoot = broken->root();
        std::printf("playing with %s %s\n", settings.brokenFile.c_str(), settings.breakage.c_str());
    }
    // The player's mode: random taps reach every corner, and a missing name or a broken file is
    // logged, not a stop.
    options.strictAssets = false;
    options.promotionURL = "http://127.0.0.1:9";
    harness::Game game(options);
    game.launch();
    Monkey monkey(game, settings.seed);
    for (long i = 0; i < settings.events; ++i) {
        monkey.event();
        if ((i + 1) % 10000 == 0) {
            std::printf("%ld events, now on %s, %d exits\n", i + 1, game.sceneClass().c_str(), monkey.exits());
            std::fflush(stdout);
        }
    }
    std::printf("monkey done: %ld events, seed %lu, %d exits, last screen %s\n", settings.events, settings.seed,
                monkey.exits(), game.sceneClass().c_str());
    for (const auto& [screen, events] : monkey.visits()) std::printf("  %-24s %ld events\n", screen.c_str(), events);
    bool everyLevelEnded = true;
    const int levelCount = int(levelTable().size());
    for (int n = 1; n <= levelCount; ++n) {
        const LevelTally& t = monkey.level(n);
        std::printf("GamePlaySceneLevel%d  %ld events, %ld stages completed, %ld level-end popups\n", n, t.events,
                    t.stages, t.popups);
        everyLevelEnded = everyLevelEnded && t.popups > 0;
    }
    bool someLevelEntered = false;
    for (int n = 1; n <= levelCount; ++n) someLevelEntered = someLevelEntered || monkey.level(n).events > 0;
    if (settings.enterLevel && !someLevelEntered) {
        std::printf("monkey FAILED: no level was entered\n");
        return 1;
    }
    if (settings.everyLevelEnd && !everyLevelEnded) {
        std::printf("monkey FAILED: a level's level-end popup was never reached\n");
        return 1;
    }
    return 0;
}
