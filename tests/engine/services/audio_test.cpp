/*
 * Checks the audio engine as a recorder of calls, as a front for an installed device, and in how
 * it treats sounds that can't be found. The engine keeps a list of the calls it accepts, each with
 * its arguments and the director's time, and passes them to a device if there is one. Tests make
 * calls as a game would, then compare that list, the text a fake device wrote, and the log. The
 * engine, file lookup and log are shared instances, so the fixture sets them up and puts them back
 * around each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio.h"
#include "engine/csb.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "temp_dir.h"

using engine::AudioEngine;

// Sounds are found through the search path: the tests' sounds lie in a folder of their own.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::instance().resetProcess();
        // The files are empty: no test has a real player, so it is enough that a name can be
        // found.
        for (const char* name : {"welcome.mp3", "sounds/welcome.mp3", "click.mp3", "sounds/click.mp3", "pop.wav",
                                 "a.mp3", "b.mp3"})
            sounds_.write(name, "");
        // The file lookup is shared by the whole test program, so the old root is kept and put
        // back before the temporary folder goes away.
        oldRoot_ = engine::FileUtils::instance()->getResourceRoot();
        engine::FileUtils::instance()->setResourceRoot(sounds_.path());
        engine::Log::instance().setEcho(false);
        engine::Log::instance().clear();
    }
    void TearDown() override {
        engine::CSLoader::resetStrict();
        engine::FileUtils::instance()->setResourceRoot(oldRoot_);
        // The next test gets a new engine, with no recorded calls, no installed device and effect
        // numbers that start at 1 again.
        AudioEngine::destroyInstance();
        engine::Platform::instance().resetProcess();
    }
    static AudioEngine& audio() { return *AudioEngine::instance(); }
    // Counts the lines that begin with the first text and hold the second anywhere. Searching
    // backwards from position 0 can only match at the start of the line.
    static size_t logLinesWith(const std::string& start, const std::string& text) {
        size_t n = 0;
        for (const std::string& line : engine::Log::instance().lines())
            n += line.rfind(start, 0) == 0 && line.find(text) != std::string::npos;
        return n;
    }
    testing_support::TempDir sounds_;
    std::string oldRoot_;
};

TEST_F(AudioTest, TheRecorderAnswersWithoutADevice) {
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("welcome.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().setBackgroundMusicVolume(0.f);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.f);
    // With no device the engine numbers effects itself, counting up from 1, and also keeps track
    // of whether music plays.
    EXPECT_EQ(audio().playEffect("click.mp3"), 1u);
    EXPECT_EQ(audio().playEffect("sounds/click.mp3", true, 1.5f, -0.5f, 0.25f), 2u);
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioTest, EveryCallIsRecordedAsTheGameGaveItAtTheDirectorsTime) {
    audio().playBackgroundMusic("sounds/welcome.mp3", true);
    // Moves the director's clock between the music and the effect, so the two records must have
    // different times: 0 for the first and the new total for the second.
    engine::Director::instance()->mainLoop(0.5);
    const double now = engine::Director::instance()->getTotalTime();
    const unsigned id = audio().playEffect("pop.wav", false, 1.2f, 0.3f, 0.7f);
    audio().pauseEffect(id);
    audio().resumeEffect(id);
    audio().stopEffect(id);
    audio().stopAllEffects();
    audio().setBackgroundMusicVolume(1.f);
    audio().stopBackgroundMusic();

    // A copy of the list, so these checks don't depend on what the engine does with its own.
    const auto calls = audio().calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].op, "playMusic");
    // The record keeps the name the game passed, not the path where the file was found.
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
    // The first two records were checked above, so rest[0] belongs to calls[2] and rest[5] to
    // calls[7], eight in all.
    for (size_t i = 0; i < std::size(rest); ++i) EXPECT_EQ(calls[i + 2].op, rest[i]);
    // Record 4 is the stopEffect call, which has to carry the number of the effect it stops.
    EXPECT_EQ(calls[4].id, id);
    audio().clearCalls();
    EXPECT_TRUE(audio().calls().empty());
}

namespace {

// Stands in for a sound device and writes each call it gets as a line of text. The list belongs to
// the test and is only pointed to, so it has to exist for as long as calls can arrive.
struct FakeDevice : engine::AudioBackend {
    std::vector<std::string>* log;
    explicit FakeDevice(std::vector<std::string>* l) : log(l) {}
    void playMusic(const std::string& path, bool loop) override { log->push_back("music " + path + (loop ? " loop" : "")); }
    void stopMusic() override { log->push_back("stop music"); }
    // Written in whole tenths, so 0.5 becomes "volume 5" and no long decimal text has to be
    // matched.
    void setMusicVolume(float v) override { log->push_back("volume " + std::to_string(static_cast<int>(v * 10))); }
    bool isMusicPlaying() const override { return true; }
    unsigned playEffect(const std::string& path, bool, float, float, float) override {
        log->push_back("effect " + path);
        // Far from the engine's own numbers, which start at 1, so a test can tell whose number it
        // got back.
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
    // No music was started, so a true answer can only come from the device.
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("a.mp3", false);
    audio().setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(audio().playEffect("b.mp3"), 77u);
    audio().pauseEffect(77);
    audio().resumeEffect(77);
    audio().stopEffect(77);
    audio().stopAllEffects();
    audio().stopBackgroundMusic();
    // The device gets the names as the game gave them, in the order of the calls.
    EXPECT_EQ(device, (std::vector<std::string>{"music a.mp3", "volume 5", "effect b.mp3", "pause 77", "resume 77",
                                                "stop 77", "stop all", "stop music"}));
    // The question whether music is playing is not among them: just the eight calls that change
    // something are recorded.
    EXPECT_EQ(audio().calls().size(), 8u);
    EXPECT_EQ(audio().calls()[2].id, 77u);
}

// A sound the search path does not find plays nothing: neither the device nor the record hears it,
// as a player hears nothing. Missing music stops the music that played, as the device does.
TEST_F(AudioTest, AMissingSoundPlaysNothingAndIsSaidOnceInALenientRun) {
    std::vector<std::string> device;
    audio().setBackend(std::make_unique<FakeDevice>(&device));
    // No loop flag is given, and the device line below ends in "loop": music repeats by default.
    audio().playBackgroundMusic("a.mp3");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(audio().playEffect("sounds/gone.mp3"), AudioEngine::kNoEffect);
        audio().playBackgroundMusic("gone-music.mp3");
    }
    // Each of the three rounds adds one stop for the missing music and nothing for the missing
    // effect. The warnings, by contrast, appear once per name however often it is asked for.
    EXPECT_EQ(device, (std::vector<std::string>{"music a.mp3 loop", "stop music", "stop music", "stop music"}));
    // Allows just the music that was found and the stops, so neither missing name may appear in
    // the record.
    for (const engine::AudioCall& call : audio().calls())
        EXPECT_TRUE(call.op == "stopMusic" || call.file == "a.mp3") << call.op << " " << call.file;
    EXPECT_EQ(logLinesWith("W/engine: ", "sound \"sounds/gone.mp3\" is not found in the search path"), 1u);
    EXPECT_EQ(logLinesWith("W/engine: ", "music \"gone-music.mp3\" is not found in the search path"), 1u);

    // The reset forgets which names have been warned about but keeps the log's lines, so the count
    // goes from 1 to 2.
    engine::Platform::instance().resetProcess();  // a new run says it again
    audio().playEffect("sounds/gone.mp3");
    EXPECT_EQ(logLinesWith("W/engine: ", "sounds/gone.mp3"), 2u);
}

TEST_F(AudioTest, AMissingSoundStopsAStrictRunNamingTheFile) {
    engine::CSLoader::setStrict(true);
    // Effects and music are separate calls, so both are tried, each with its own missing file.
    for (const bool music : {false, true}) {
        try {
            if (music) audio().playBackgroundMusic("gone-music.mp3");
            else audio().playEffect("sounds/gone.mp3");
            // Notes the failure without leaving the test, so that the music round still runs if
            // the effect round did not throw.
            ADD_FAILURE() << "no stop";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(music ? "\"gone-music.mp3\"" : "\"sounds/gone.mp3\""),
                      std::string::npos)
                << e.what();
        }
    }
    // In a strict run the missing music doesn't even record a stop, unlike in a lenient one. The
    // effect number 1 below shows that the refused effect used up none.
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_EQ(audio().playEffect("sounds/click.mp3"), 1u) << "a sound that is there plays";
}
