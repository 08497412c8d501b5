#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/director.h"

using engine::AudioEngine;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { AudioEngine::destroyInstance(); }
    void TearDown() override {
        AudioEngine::destroyInstance();
        engine::Director::destroyInstance();
    }
    static AudioEngine& audio() { return *AudioEngine::instance(); }
};

TEST_F(AudioTest, TheRecorderAnswersWithoutADevice) {
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("welcome.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().setBackgroundMusicVolume(0.f);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.f);
    EXPECT_EQ(audio().playEffect("click.mp3"), 1u);
    EXPECT_EQ(audio().playEffect("sounds/click.mp3", true, 1.5f, -0.5f, 0.25f), 2u);
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioTest, EveryCallIsRecordedAsTheGameGaveItAtTheDirectorsTime) {
    audio().playBackgroundMusic("sounds/welcome.mp3", true);
    engine::Director::instance()->mainLoop(0.5);
    const double now = engine::Director::instance()->getTotalTime();
    const unsigned id = audio().playEffect("pop.wav", false, 1.2f, 0.3f, 0.7f);
    audio().pauseEffect(id);
    audio().resumeEffect(id);
    audio().stopEffect(id);
    audio().stopAllEffects();
    audio().setBackgroundMusicVolume(1.f);
    audio().stopBackgroundMusic();

    const auto calls = audio().calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].op, "playMusic");
    EXPECT_EQ(calls[0].file, "sounds/welcome.mp3");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[0].time, 0.0);
    EXPECT_EQ(calls[1].op, "playEffect");
    EXPECT_EQ(calls[1].file, "pop.wav");
    EXPECT_FLOAT_EQ(calls[1].pitch, 1.2f);
    EXPECT_FLOAT_EQ(calls[1].pan, 0.3f);
    EXPECT_FLOAT_EQ(calls[1].value, 0.7f);
    EXPECT_EQ(calls[1].id, id);
    EXPECT_EQ(calls[1].time, now);
    const char* rest[] = {"pauseEffect", "resumeEffect", "stopEffect", "stopAllEffects", "musicVolume", "stopMusic"};
    for (size_t i = 0; i < std::size(rest); ++i) EXPECT_EQ(calls[i + 2].op, rest[i]);
    EXPECT_EQ(calls[4].id, id);
    audio().clearCalls();
    EXPECT_TRUE(audio().calls().empty());
}

namespace {

struct FakeDevice : engine::AudioBackend {
    std::vector<std::string>* log;
    explicit FakeDevice(std::vector<std::string>* l) : log(l) {}
    void playMusic(const std::string& path, bool loop) override { log->push_back("music " + path + (loop ? " loop" : "")); }
    void stopMusic() override { log->push_back("stop music"); }
    void setMusicVolume(float v) override { log->push_back("volume " + std::to_string(static_cast<int>(v * 10))); }
    bool isMusicPlaying() const override { return true; }
    unsigned playEffect(const std::string& path, bool, float, float, float) override {
        log->push_back("effect " + path);
        return 77;
    }
    void stopEffect(unsigned id) override { log->push_back("stop " + std::to_string(id)); }
    void stopAllEffects() override { log->push_back("stop all"); }
    void pauseEffect(unsigned id) override { log->push_back("pause " + std::to_string(id)); }
    void resumeEffect(unsigned id) override { log->push_back("resume " + std::to_string(id)); }
};

}  // namespace

TEST_F(AudioTest, CallsGoToTheInstalledDeviceAndAreStillRecorded) {
    std::vector<std::string> device;
    audio().setBackend(std::make_unique<FakeDevice>(&device));
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("a.mp3", false);
    audio().setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(audio().playEffect("b.mp3"), 77u);
    audio().pauseEffect(77);
    audio().resumeEffect(77);
    audio().stopEffect(77);
    audio().stopAllEffects();
    audio().stopBackgroundMusic();
    EXPECT_EQ(device, (std::vector<std::string>{"music a.mp3", "volume 5", "effect b.mp3", "pause 77", "resume 77",
                                                "stop 77", "stop all", "stop music"}));
    EXPECT_EQ(audio().calls().size(), 8u);
    EXPECT_EQ(audio().calls()[2].id, 77u);
}
