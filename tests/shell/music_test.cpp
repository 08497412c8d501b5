// The sound button and background music as the player meets them on the main menu.
#include <gtest/gtest.h>

#include "shell_fixture.h"

using namespace shelltest;

namespace {

float musicVolume() { return engine::AudioEngine::instance()->getBackgroundMusicVolume(); }

// Counts the recorded starts of the background track. freshInstall empties the records, so the
// count covers the running test alone.
int musicStarts(const harness::Game& game) {
    int n = 0;
    for (const auto& call : game.sounds())
        if (call.op == "playMusic" && call.file == "bg.mp3") ++n;
    return n;
}

// The cast yields null both for a missing node and for one of another type; the marker text then
// shows up in the failed comparison instead of a null access.
std::string soundButtonPicture(const harness::Game& game) {
    auto* item = dynamic_cast<engine::MenuItemSprite*>(game.find("soundButton"));
    return item ? pictureOf(item->getNormalImage()) : "(no sound button)";
}

}  // namespace

TEST(Music, SoundOffFromAnEarlierRunKeepsTheMenuSilent) {
    harness::Game game(freshInstall({{"soundState", "bool", "false"}}));
    launchToMenu(game);
    ASSERT_EQ(game.sceneClass(), "MainMenu");
    EXPECT_EQ(musicVolume(), 0.0f);
    EXPECT_EQ(musicStarts(game), 0);
    EXPECT_TRUE(game.sawLog("D/game: sound is on?? 0"));
    EXPECT_EQ(soundButtonPicture(game), "soundOff.png");

    // Effects ignore the flag: the intro's welcome plays at full gain.
    finishMenuIntro(game);
    bool welcomed = false;
    // Each matching call overwrites the flag, so the last welcome decides; with no match it stays
    // false and the test fails.
    for (const auto& call : game.sounds())
        if (call.op == "playEffect" && call.file == "sounds/welcome.mp3") welcomed = call.value == 1.0f;
    EXPECT_TRUE(welcomed);
}

TEST(Music, SwitchingOnStartsTheMusicAtFullVolume) {
    harness::Game game(freshInstall({{"soundState", "bool", "false"}}));
    launchToMenu(game);
    game.tap("soundButton");
    EXPECT_EQ(musicStarts(game), 1);
    EXPECT_EQ(musicVolume(), 1.0f);
    EXPECT_EQ(game.storeValue("soundState"), "true");
    EXPECT_EQ(soundButtonPicture(game), "soundOn.png");
    EXPECT_TRUE(game.sawLog("D/game: sound on call"));

    game.advance(0.5);
    game.tap("soundButton");
    EXPECT_EQ(musicVolume(), 0.0f);
    EXPECT_EQ(game.storeValue("soundState"), "false");
    EXPECT_EQ(soundButtonPicture(game), "soundOff.png");
    EXPECT_TRUE(game.sawLog("D/game: sound off call"));
    // Switching off only silences the music; it never stops it.
    for (const auto& call : game.sounds()) EXPECT_NE(call.op, "stopMusic");
}

TEST(Music, SoundButtonDoesNothingWhileSceneTouchIsOff) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    // Written straight into the store after launch, so the launch itself still runs without it.
    engine::UserDefault::instance()->setBoolForKey("touchState", false);
    game.tap("soundButton");
    EXPECT_TRUE(game.sawLog("D/game: is touch :: 0"));
    // Neither "true" nor "false" may appear: the refused tap must not write the key.
    EXPECT_EQ(game.storeValue("soundState"), "-");
    EXPECT_EQ(musicVolume(), 1.0f);
    EXPECT_EQ(soundButtonPicture(game), "soundOn.png");
    // The press animation runs all the same.
    game.advance(0.2);
    EXPECT_LT(game.find("soundButton")->getScale(), 1.0f);
}

TEST(Music, TheSoundStateCarriesToTheNextLaunch) {
    harness::Game game(freshInstall());
    launchToMenu(game);
    // A fresh install starts with the sound on, so this one tap switches it off.
    game.tap("soundButton");
    game.relaunch();
    // The same wait as in launchToMenu, which would call launch() a second time if it were used
    // here.
    game.advance(4.1);
    EXPECT_EQ(musicVolume(), 0.0f);
    EXPECT_EQ(soundButtonPicture(game), "soundOff.png");
}
