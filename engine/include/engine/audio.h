// The audio engine the game uses (background music and effects), over a replaceable backend. The
// headless backend records every call.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
};

// What the recording backend saw: op is "playMusic", "stopMusic", "musicVolume", "playEffect",
// "stopEffect", "stopAllEffects", "pauseEffect", "resumeEffect".
struct AudioCall {
    std::string op;
    std::string file;  // the name the game asked for
    bool loop = false;
    float value = 0;  // volume, or gain for effects
    float pitch = 1, pan = 0;
    unsigned id = 0;
    double time = 0;  // director time when it happened
};

class RecordingAudioBackend : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float v) override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    float musicVolume() const { return volume_; }

private:
    bool musicPlaying_ = false;
    float volume_ = 1.f;
    unsigned nextId_ = 1;
};

class AudioEngine {
public:
    static AudioEngine* instance();
    static void destroyInstance();
    // Installs the device backend (default: recording only).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    // Sounds are packaged assets: one the search path does not find plays nothing and is not
    // recorded (a strict run stops). Missing music stops the music that played, as on a device;
    // a missing effect gives kNoEffect.
    static constexpr unsigned kNoEffect = 0;
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic(bool releaseData = false);
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return volume_; }
    bool isBackgroundMusicPlaying() const;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);

    // Every call, whatever the backend (kept for the harness and scripts).
    std::vector<AudioCall> calls() const;
    void clearCalls();

private:
    AudioEngine();
    void record(AudioCall call);
    std::unique_ptr<AudioBackend> backend_;
    std::unique_ptr<RecordingAudioBackend> recorder_;
    float volume_ = 1.f;
    mutable std::mutex mutex_;
    std::vector<AudioCall> calls_;
};

}  // namespace engine
