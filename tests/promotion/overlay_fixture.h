// A small host screen that follows the overlays' protocol (busy while it waits for a close key,
// a poll step every 2 s, claims every touch unless busy), run as the scene by a fresh director.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace overlaytest {

class TestHost : public engine::Layer {
public:
    static TestHost* create();
    std::string getDescription() const override { return "TestHost"; }

    // Sets the busy flag and polls `closeKey` until it reads true.
    void waitFor(const std::string& closeKey);

    bool busy = false;
    int claimedTouches = 0;
    int pollSteps = 0;

private:
    TestHost() = default;
    void poll(const std::string& closeKey);
};

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances whole frames until `seconds` of game time have passed since the test's start.
    void advanceTo(double seconds);
    void advance(double seconds) { advanceTo(now_ + seconds); }
    double now() const { return now_; }

    // A finger down and up at a design point; true when a one-by-one listener claimed it.
    bool tap(engine::Vec2 point);
    void pressKey(engine::KeyCode key);

    static engine::Vec2 centerOf(const engine::Node* node);
    static engine::UserDefault* store() { return engine::UserDefault::instance(); }
    // Effects played with this file since the test's start.
    static int effectsPlayed(const std::string& file);
    static int logLinesWith(const std::string& text);
    static int bridgeCalls(const std::string& method);

    std::filesystem::path dataDir_;
    engine::Scene* scene_ = nullptr;
    TestHost* host_ = nullptr;

private:
    double now_ = 0;
    int nextTouchId_ = 1;
};

}  // namespace overlaytest
