// The levels' costs: building each of the four levels, one frame of the room's busiest stage (the
// cut scene with both magic shines, the idle loop and the timelines running, under a finger that
// keeps moving), and each level's headless walkthrough in game seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <sstream>
#include <string>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/particles.h"
#include "harness.h"
#include "levels/GamePlaySceneLevel1.h"
#include "levels/LevelFrame.h"
#include "script.h"
#include "shell/ScreenKit.h"

namespace {

engine::Director* director() { return engine::Director::instance(); }

// A level's script, played from the level selection.
std::string walkthroughOf(const LevelConfig& level) {
    return std::string(WALKTHROUGH_SCRIPTS) + "/" + level.place + "-walkthrough.script";
}

// Goal: under 1 ms. Building a level purges the texture cache first, so every picture of the level
// is read again; that reading is the engine's cost.
void BM_BuildLevel(benchmark::State& state, const LevelConfig& level) {
    harness::Game game;
    game.launch();
    for (auto _ : state) {
        engine::RefPtr<engine::Scene> scene(screen::levelScene(level.number));
        benchmark::DoNotOptimize(scene.get());
        scene.reset();
        engine::AutoreleasePool::instance().drain();
    }
}

// Enters the room, closes its banner, assembles the wand and starts the cut scene up to the point
// where both magic shines run.
void enterCutScene(harness::Game& game) {
    director()->replaceScene(GamePlaySceneLevel1::createScene());
    game.advance(0.7);
    game.tap("BigBannerPromotion/cross");
    game.advance(12);
    for (int k = 1; k <= 4; ++k) {
        game.drag("working1/stickBtn" + std::to_string(k), "working1/stickShadow" + std::to_string(k));
        game.advance(k < 4 ? 1.6 : 3.6);
    }
    game.tap("working1/fullStick");
    game.advance(5.6);
    game.press(engine::Vec2(480, 300));
}

void BM_CutSceneFrame(benchmark::State& state) {
    harness::Game game;
    game.launch();
    enterCutScene(game);
    auto* shine = dynamic_cast<engine::ParticleSystem*>(game.find("magicShine1"));
    if (!shine || !shine->isActive()) state.SkipWithError("the cut scene's magic shine is not running");
    const double dt = harness::Game::frameInterval();
    int frame = 0;
    for (auto _ : state) {
        // The finger circles inside the room while the scene plays: trail and chain on each frame.
        director()->getEventDispatcher()->dispatchTouchMoved(0, engine::Vec2(480 + float(frame % 40), 300));
        director()->mainLoop(dt);
        if (++frame == 450) {  // the cut scene's busy part is over: start it again
            state.PauseTiming();
            game.release();
            enterCutScene(game);
            frame = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CutSceneFrame)->Unit(benchmark::kMicrosecond);

void BM_Walkthrough(benchmark::State& state, const LevelConfig& level) {
    const harness::Script script = harness::Script::load(walkthroughOf(level));
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        harness::Options options;
        options.presetStore = script.presetStore();
        harness::Game game(options);
        game.launch();
        std::ostringstream out;
        const auto start = std::chrono::steady_clock::now();
        try {
            script.run(game, out);
        } catch (const std::exception& failure) {
            state.SkipWithError((std::string("the walkthrough failed: ") + failure.what()).c_str());
            return;
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += game.time();
    }
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
}

void registerLevelCases() {
    for (const LevelConfig& level : levelTable()) {
        benchmark::RegisterBenchmark((std::string("BM_BuildLevel/") + level.place).c_str(), BM_BuildLevel, level)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_Walkthrough/") + level.place).c_str(), BM_Walkthrough, level)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerLevelCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
