// Scene files at the sizes the levels reach: loading a big file and stepping many timelines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/csb.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "flatbuffers/flatbuffers.h"
#include "scene_generated.h"

using namespace engine;

namespace {

// `groups` containers holding `perGroup` sprites each; a track for every container's position
// and every sprite's opacity, five keys each; `animations` named ranges.
std::string writeScene(const std::string& name, int groups, int perGroup, int animations) {
    flatbuffers::FlatBufferBuilder b;
    // Offsets gathered while the buffer grows. FlatBuffers builds children before the tables that
    // refer to them, so the node and track vectors can only be written once both lists are
    // complete.
    std::vector<flatbuffers::Offset<csb::NodeDef>> nodes;
    std::vector<flatbuffers::Offset<csb::Track>> tracks;
    auto key = [](int f, float x, float y) { return csb::Key(f, x, y, 0, csb::Ease::InOut); };
    // Node 0, with every field at its default, must be pushed first: a parent is given as an index
    // into this vector, and the containers below name parent 0.
    nodes.push_back(csb::CreateNodeDef(b));
    for (int g = 0; g < groups; ++g) {
        // Taken before the container is pushed, so it is the container's own index. With perGroup
        // 4, group 0 sits at 1, its sprites at 2 to 5, and group 1 at 6.
        const int parent = int(nodes.size());
        const std::string group = "group" + std::to_string(g);
        {
            // The string has to be finished before the NodeDefBuilder opens, as FlatBuffers does
            // not allow one object to be started inside another.
            auto n = b.CreateString(group);
            csb::NodeDefBuilder nb(b);
            nb.add_name(n);
            nb.add_parent(0);
            // Spreads the containers over x 0 to 959: group 99 stands at 693, group 137 at 959,
            // and group 138 wraps to 6.
            nb.add_x(float(g * 7 % 960));
            nodes.push_back(nb.Finish());
        }
        // The first and last keys hold the same position, so a loop over 0 to 400 closes without a
        // jump.
        std::vector<csb::Key> moves{key(0, 0, 0), key(100, 50, 20), key(200, 0, 40), key(300, 80, 0), key(400, 0, 0)};
        tracks.push_back(csb::CreateTrack(b, b.CreateString(group), csb::Prop::Position, b.CreateVectorOfStructs(moves)));
        for (int s = 0; s < perGroup; ++s) {
            const std::string sprite = "item" + std::to_string(s);
            auto n = b.CreateString(sprite);
            // CreateString does not share equal strings, so each sprite adds its own copy of the
            // picture name to the file.
            auto picture = b.CreateString("particles/particle.png");
            csb::NodeDefBuilder nb(b);
            nb.add_kind(csb::NodeKind::Sprite);
            nb.add_name(n);
            nb.add_parent(parent);
            nb.add_picture(picture);
            nb.add_anchor_x(0.5f);
            nb.add_anchor_y(0.5f);
            nodes.push_back(nb.Finish());
            std::vector<csb::Key> fades{key(0, 0, 0), key(100, 255, 0), key(200, 100, 0), key(300, 255, 0), key(400, 0, 0)};
            // The item names repeat in each group, so the track needs the group in front to tell
            // one sprite from another.
            tracks.push_back(csb::CreateTrack(b, b.CreateString(group + "/" + sprite), csb::Prop::Opacity,
                                              b.CreateVectorOfStructs(fades)));
        }
    }
    std::vector<flatbuffers::Offset<csb::Anim>> anims;
    for (int a = 0; a < animations; ++a)
        anims.push_back(csb::CreateAnim(b, b.CreateString("ani" + std::to_string(a)), a * 4, a * 4 + 3));
    // The range the stepping benchmark plays; it spans all five keys of each track, while the
    // numbered ones cover four frames each (ani1 is 4 to 7).
    anims.push_back(csb::CreateAnim(b, b.CreateString("all"), 0, 400));
    auto nodeVec = b.CreateVector(nodes);
    auto timeline = csb::CreateTimeline(b, 60, 400, b.CreateVector(anims), b.CreateVector(tracks));
    csb::FinishSceneBuffer(b, csb::CreateScene(b, 1, nodeVec, timeline));
    const std::string path = std::string(BENCH_WORK_DIR) + name;
    // The stream is a temporary, closed at the end of this statement, so the data is on file
    // before the date is set; a later write would renew the date.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize());
    // Dated like an installed asset: a file written a moment ago is read again on every load.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    return path;
}

void setUp() {
    // The library may call a benchmark function several times while it settles on an iteration
    // count; the flag keeps the set-up to the first call.
    static bool done = false;
    if (done) return;
    done = true;
    Log::instance().setEcho(false);
    FileUtils::instance()->setResourceRoot(GAME_RESOURCES_DIR);
}

void BM_LoadScene500Nodes100Animations(benchmark::State& state) {
    setUp();
    const std::string path = writeScene("big.csb", 100, 4, 100);  // 1 + 100 + 400 nodes
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        // Inside the timed part, so a cold run also pays for emptying the cache. With Arg(0) the
        // cache is left as the iteration before it did.
        if (cold) CSLoader::clearCache();  // read, verify and decode again
        Node* root = CSLoader::createNode(path);
        ActionTimeline* timeline = CSLoader::createTimeline(path);
        benchmark::DoNotOptimize(root);
        benchmark::DoNotOptimize(timeline);
        // Nothing here keeps the root or the timeline, so the pool is drained on each pass to stop
        // them piling up, with the clock paused to leave their release out of the load time.
        state.PauseTiming();
        AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.SetLabel(cold ? "first load" : "cached file");
}
BENCHMARK(BM_LoadScene500Nodes100Animations)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 50 looping timelines on trees on the running scene; one game frame at 60 fps = one frame each.
void BM_Advance50Timelines(benchmark::State& state) {
    setUp();
    const int groups = int(state.range(0)), perGroup = int(state.range(1));
    // The group count in the name gives each of the three registered sizes its own file.
    const std::string path = writeScene("panel_" + std::to_string(groups) + ".csb", groups, perGroup, 4);
    Scene* scene = Scene::create();
    Director::instance()->runWithScene(scene);
    // A step of zero seconds, so the director takes up the scene before the trees join it and no
    // game time passes.
    Director::instance()->mainLoop(0);
    for (int i = 0; i < 50; ++i) {
        Node* root = CSLoader::createNode(path);
        scene->addChild(root);
        ActionTimeline* timeline = CSLoader::createTimeline(path);
        root->runAction(timeline);
        timeline->play("all", true);
    }
    ActionManager* actions = Director::instance()->getActionManager();
    // Only the action manager is stepped, so the figure holds no drawing and no other work of the
    // main loop.
    for (auto _ : state) actions->update(1.0 / 60.0);
    // One track per container and one per sprite: {5, 3} gives 20, {10, 4} gives 50 and {100, 4}
    // gives 500.
    state.SetLabel(std::to_string(groups * (perGroup + 1)) + " tracks each");
    // Drops the director, so the 50 looping timelines are not stepped again in the next size's
    // run.
    Director::destroyInstance();
}
BENCHMARK(BM_Advance50Timelines)->Args({5, 3})->Args({10, 4})->Args({100, 4})->Unit(benchmark::kMicrosecond);

}  // namespace
