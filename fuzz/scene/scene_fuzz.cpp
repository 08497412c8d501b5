// A scene file of arbitrary bytes: loading, building the tree, running the timeline on it.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/csb.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {

std::string scratchFile() {
    static const std::string path = "/tmp/fuzz_scene_" + std::to_string(getpid()) + ".csb";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::instance().setEcho(false), true);
    (void)quiet;
    FILE* f = std::fopen(scratchFile().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Every input is written to the same path, so a cached scene under that name could hide the
    // new bytes.
    engine::CSLoader::clearCache();

    engine::Node* root = engine::CSLoader::createNode(scratchFile());
    engine::ActionTimeline* timeline = engine::CSLoader::createTimeline(scratchFile());
    // Holds a reference of our own until release() below, so the tree outlasts the timeline calls
    // in between.
    root->retain();
    root->runAction(timeline);
    const int duration = timeline->getDuration();
    // Adding 5 near INT_MAX would overflow a signed int, which is undefined; such a duration is
    // capped instead.
    const int pastEnd = duration > INT_MAX - 5 ? INT_MAX : duration + 5;  // a file may claim any length
    // A duration of 60 visits frames 0, 1, 30, 60 and 65: start, middle, end and past the end.
    for (int frame : {0, 1, duration / 2, duration, pastEnd}) timeline->gotoFrameAndPause(frame);
    if (const auto* info = timeline->getAnimationInfo(timeline->getCurrentAnimationName())) (void)info;
    timeline->gotoFrameAndPlay(0, true);
    for (int i = 0; i < 4; ++i) timeline->step(1.0 / 30.0);
    root->stopAllActions();
    root->release();
    engine::Log::instance().clear();
    engine::Director::instance()->mainLoop(0);  // drains what the load made
    return 0;
}
