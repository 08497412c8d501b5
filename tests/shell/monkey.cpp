// A seeded random player: taps, drags and back keys over the whole game from launch. The seed is
// printed first, so any run can be replayed exactly:
//   shell_monkey --events N --seed S
// Half of the taps aim at a random node of the running screen, so the monkey gets past overlays and
// into the levels instead of tapping empty space for ever.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "harness.h"

namespace {

struct Settings {
    long events = 10000;
    unsigned long seed = std::random_device{}();
};

bool parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--events")) {
            s.events = std::strtol(argv[i + 1], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--seed")) {
            s.seed = std::strtoul(argv[i + 1], nullptr, 10);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && s.events >= 0;
}

class Monkey {
public:
    Monkey(harness::Game& game, unsigned long seed) : game_(game), random_(seed) {}

    void event() {
        const int kind = pick(100);
        if (kind < 40) {
            game_.tap(randomPoint());
        } else if (kind < 75) {
            tapSomeNode();
        } else if (kind < 92) {
            game_.drag(randomPoint(), randomPoint(), 1 + pick(12));
        } else if (kind < 93) {
            game_.back();  // rare: a back key and a "yes" end the game, which starts it afresh
        } else {
            game_.advance(0.1 * (1 + pick(30)));  // let timed sequences and polls run
        }
        game_.frames(1 + pick(4));
        ++visits_[game_.sceneClass()];
        if (game_.exited()) {
            ++exits_;
            game_.relaunch();
        }
    }
    int exits() const { return exits_; }
    const std::map<std::string, long>& visits() const { return visits_; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    engine::Vec2 randomPoint() { return engine::Vec2(float(pick(961)), float(pick(641))); }

    void tapSomeNode() {
        engine::Node* screen = game_.screenLayer();
        if (!screen) return game_.tap(randomPoint());
        std::vector<engine::Node*> nodes = engine::Node::drawOrder(screen, true);
        std::erase_if(nodes, [](engine::Node* n) { return n->getBoundingBox().isEmpty(); });
        if (nodes.empty()) return game_.tap(randomPoint());
        const engine::Vec2 p = game_.centerOf(nodes[size_t(pick(int(nodes.size())))]);
        if (p.x >= 0 && p.x <= 960 && p.y >= 0 && p.y <= 640) game_.tap(p);
    }

    harness::Game& game_;
    std::mt19937 random_;
    int exits_ = 0;
    std::map<std::string, long> visits_;  // events that ended on each screen
};

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::fprintf(stderr, "usage: shell_monkey [--events N] [--seed S]\n");
        return 2;
    }
    std::printf("monkey seed %lu, %ld events (replay: shell_monkey --events %ld --seed %lu)\n", settings.seed,
                settings.events, settings.events, settings.seed);
    std::fflush(stdout);
    engine::Log::instance().setEcho(false);

    harness::Options options;
    options.strictAssets = false;  // random taps reach every corner; a missing name is not a crash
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
    return 0;
}
