// Costs of the core: a frame of a scene of many nodes, each running an eased action; a touch over
// it; tearing it down.
#include <benchmark/benchmark.h>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/events.h"

using namespace engine;

namespace {

const double kFrame = double(1.0f / 30.0f);

Scene* buildScene(int nodes) {
    Scene* scene = Scene::create();
    for (int i = 0; i < nodes; ++i) {
        Node* n = Node::create();
        n->setContentSize(Size(20, 20));
        n->setPosition(float(i % 960), float(i % 640));
        // Ping-pong forever so every frame has real work.
        n->runAction(RepeatForever::create(
            Sequence::create(EaseCubicActionInOut::create(MoveBy::create(1.0 + (i % 7) * 0.1, Vec2(50, 30))),
                             EaseCubicActionInOut::create(MoveBy::create(1.0 + (i % 7) * 0.1, Vec2(-50, -30))))));
        scene->addChild(n);
    }
    return scene;
}

void BM_FrameUpdate(benchmark::State& state) {
    Director::destroyInstance();
    Director* director = Director::instance();
    director->runWithScene(buildScene(int(state.range(0))));
    director->mainLoop(kFrame);
    for (auto _ : state) director->mainLoop(kFrame);
    state.SetLabel("nodes each running an eased action");
    Director::destroyInstance();
}
BENCHMARK(BM_FrameUpdate)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One plain action a node, so that the figure is the engine's: glibc tidies many small freed
// objects in one go once a large block is freed, which only the large scene's teardown does itself.
Scene* sceneOfMovingNodes(int nodes) {
    Scene* scene = Scene::create();
    for (int i = 0; i < nodes; ++i) {
        Node* n = Node::create();
        n->runAction(MoveBy::create(10.0, Vec2(50, 30)));
        scene->addChild(n);
    }
    return scene;
}

// A scene going away: every node's clean-up stops its own actions, so the whole teardown should
// grow with the number of nodes, not with its square.
void BM_SceneTeardown(benchmark::State& state) {
    Director::destroyInstance();
    Director* director = Director::instance();
    for (auto _ : state) {
        state.PauseTiming();
        director->runWithScene(sceneOfMovingNodes(int(state.range(0))));
        director->mainLoop(kFrame);
        director->replaceScene(Scene::create());
        state.ResumeTiming();
        director->mainLoop(kFrame);  // the switch retires the old scene and destroys it
    }
    state.SetLabel("nodes each running an action, destroyed");
    Director::destroyInstance();
}
BENCHMARK(BM_SceneTeardown)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Touch priority is rebuilt from the draw order on every touch that begins.
void BM_TouchBeganOverScene(benchmark::State& state) {
    Director::destroyInstance();
    Director* director = Director::instance();
    Scene* scene = buildScene(int(state.range(0)));
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    for (int i = 0; i < 50; ++i) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return false; };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene->getChildren()[size_t(i)]);
    }
    int id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(director->getEventDispatcher()->dispatchTouchBegan(++id, Vec2(10, 10)));
        director->getEventDispatcher()->dispatchTouchEnded(id, Vec2(10, 10));
    }
    Director::destroyInstance();
}
BENCHMARK(BM_TouchBeganOverScene)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
