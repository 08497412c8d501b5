// Runs a level in the headless game: the level is entered straight from launch, its banner closed,
// and the test reaches into the level object only to arm a later stage without playing up to it.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/director.h"
#include "harness.h"
#include "levels/GamePlaySceneLevel1.h"

// The numbers of the level table's rows, for the tests that cover every level.
inline std::vector<int> levelNumbers() {
    std::vector<int> numbers;
    for (const LevelConfig& level : levelTable()) numbers.push_back(level.number);
    return numbers;
}

template <class Level>
class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game.launch();
        engine::Director::instance()->replaceScene(Level::createScene());
        game.advance(0.7);
        level = dynamic_cast<Level*>(game.screenLayer());
        ASSERT_NE(level, nullptr) << game.sceneClass();
    }

    void closeBanner() {
        game.tap("BigBannerPromotion/cross");
        game.advance(2.1);  // the level's next poll step reads the close key
    }

    // The intro arms the first wand piece 9.5 s (level 1) after the entry.
    void playIntro(double seconds = 10) {
        closeBanner();
        game.advance(seconds);
    }

    engine::Node* node(const std::string& path) {
        engine::Node* found = game.find(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    // The main timeline parked at a frame where a later stage's nodes stand in place.
    void park(int frame) { LevelFrame::park(level->mainTimeline, frame); }
    std::string picture(const std::string& path) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node(path));
        return sprite ? sprite->getPictureName() : std::string();
    }
    static void expectPosition(const engine::Node* node, engine::Vec2 point) {
        EXPECT_NEAR(node->getPositionX(), point.x, 0.5f) << node->getName();
        EXPECT_NEAR(node->getPositionY(), point.y, 0.5f) << node->getName();
    }

    harness::Game game;
    Level* level = nullptr;
};
