// The SDL2_mixer backend under SDL's disk driver (the mixed output lands in a file) and its fallback
// to the dummy driver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio_sdl.h"
#include "engine/engine.h"

using namespace std::chrono_literals;

namespace {

// Returns the loudest absolute value among the file's 16-bit samples, read in the machine's byte
// order. A missing or empty file gives 0, and an odd last byte is skipped by the i + 1 bound.
// Widening to int before abs keeps -32768 representable as 32768.
int peakOf(const std::string& rawFile) {
    std::ifstream in(rawFile, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t sample;
        std::memcpy(&sample, &bytes[i], 2);
        peak = std::max(peak, std::abs(int(sample)));
    }
    return peak;
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::instance()->setResourceRoot(NET_TEST_DATA);
        // The process id in the name keeps test processes running in parallel from writing to the
        // same file.
        output = (std::filesystem::temp_directory_path() / ("net_audio_" + std::to_string(::getpid()) + ".raw")).string();
        engine::Log::instance().setEcho(false);
        engine::Log::instance().clear();
        engine::Log::instance().forgetConditions();
    }
    // Environment variables belong to the whole process, so a driver left set would carry over
    // into the next test. Removing a file that was not written is no error.
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(output);
    }
    std::string output;
};

}  // namespace

TEST_F(SdlAudioTest, MusicAndEffectsReachTheDiskDriver) {
    // Both variables must be set before the backend is created, since SDL reads them when the
    // device opens.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    {
        // Lives in an inner block, so the backend is destroyed before the file is measured.
        auto audio = engine::createSdlAudioBackend();
        audio->setMusicVolume(1.f);
        audio->playMusic("tone.mp3", true);
        EXPECT_TRUE(audio->isMusicPlaying());
        const unsigned first = audio->playEffect("blip.mp3", false, 1.f, -0.5f, 1.f);
        const unsigned second = audio->playEffect("blip.mp3", true, 1.f, 0.5f, 0.8f);
        EXPECT_NE(first, second);
        audio->pauseEffect(second);
        audio->resumeEffect(second);
        // Mixing runs in real time on SDL's own thread, so the test has to wait for output to
        // build up.
        std::this_thread::sleep_for(500ms);
        audio->stopEffect(second);
        audio->stopAllEffects();
        audio->stopMusic();
        EXPECT_FALSE(audio->isMusicPlaying());
        // Unknown names are logged and ignored.
        audio->playMusic("no-such.mp3", false);
        audio->playEffect("no-such.mp3", false, 1.f, 0.f, 1.f);
    }
    ASSERT_TRUE(std::filesystem::exists(output));
    EXPECT_GT(std::filesystem::file_size(output), 10000u);
    // 2000 is about 6% of the 16-bit maximum of 32767, well above silence yet tolerant of decoding
    // differences.
    EXPECT_GT(peakOf(output), 2000) << "the mixed output is silent";
}

TEST_F(SdlAudioTest, FallsBackToTheDummyDriverAndSaysSo) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto audio = engine::createSdlAudioBackend();
    audio->playMusic("tone.mp3", true);
    EXPECT_TRUE(audio->isMusicPlaying());
    const auto lines = engine::Log::instance().lines();
    // Exactly one line: the fallback must be reported, but not repeated when music starts.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("dummy driver") != std::string::npos; }),
              1);
}

TEST_F(SdlAudioTest, AGarbageSoundFileIsNamedOnceAndPlaysNothing) {
    const auto folder = std::filesystem::temp_directory_path() / ("net_audio_garbage_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream noise(folder / "noise.mp3", std::ios::binary);
        // A generator with a fixed seed writes the same 4096 bytes on every run. The top byte of
        // the 32-bit state is used because the low bits of such a generator repeat quickly.
        for (unsigned i = 0, x = 12345; i < 4096; ++i) noise.put(char((x = x * 1103515245u + 12345u) >> 24));
    }
    // Replaces the root chosen in SetUp, which sets it again for the next test.
    engine::FileUtils::instance()->setResourceRoot(folder.string());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        auto audio = engine::createSdlAudioBackend();
        // Three rounds of music and effect make six attempts to play the file, yet the log may
        // name it once.
        for (int i = 0; i < 3; ++i) {
            audio->playMusic("noise.mp3", true);
            audio->playEffect("noise.mp3", false, 1.f, 0.f, 1.f);
        }
    }
    // Deleted after the backend is gone, so no sound file is still in use.
    std::filesystem::remove_all(folder);
    const auto lines = engine::Log::instance().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("noise.mp3") != std::string::npos; }),
              1);
}
