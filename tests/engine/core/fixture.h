// A fresh director per test, stepped at the game's 30 frames per second.
#pragma once
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/events.h"

namespace enginetest {

// The game sets its interval as the float 1/30.
inline const double kFrame = double(1.0f / 30.0f);

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::destroyInstance(); }
    void TearDown() override { engine::Director::destroyInstance(); }

    engine::Director* director() { return engine::Director::instance(); }
    engine::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director()->mainLoop(kFrame);
    }
    // A scene that is already on the stage after one frame.
    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        director()->runWithScene(scene);
        frames(1);
        return scene;
    }
};

}  // namespace enginetest
