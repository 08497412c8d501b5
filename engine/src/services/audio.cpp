/*
 * Plays music and effects through an installed backend, or through a silent recorder when there is
 * none, and keeps a timed list of the calls made. Sound names are checked against the packaged
 * files first, so an effect that is not found reaches neither the list nor the backend. The list
 * has its own lock, and callers read it as a copy.
 */
#include "engine/audio.h"

#include "engine/director.h"
#include "../core/packaged_asset.h"

namespace engine {

namespace {

std::mutex g_instanceMutex;
// Owns the engine. destroyInstance ends the life of pointers handed out earlier, so callers should
// ask instance() again and not keep one across a reset.
std::unique_ptr<AudioEngine> g_instance;

}  // namespace

// No sound runs here, so no track reaches its end: even music started without loop counts as
// playing until stopMusic.
void RecordingAudioBackend::playMusic(const std::string&, bool) { musicPlaying_ = true; }
void RecordingAudioBackend::stopMusic() { musicPlaying_ = false; }
void RecordingAudioBackend::setMusicVolume(float v) { volume_ = v; }
// Each call gets a new number, so callers can tell effects apart without a device.
unsigned RecordingAudioBackend::playEffect(const std::string&, bool, float, float, float) { return nextId_++; }
void RecordingAudioBackend::stopEffect(unsigned) {}
void RecordingAudioBackend::stopAllEffects() {}
void RecordingAudioBackend::pauseEffect(unsigned) {}
void RecordingAudioBackend::resumeEffect(unsigned) {}

AudioEngine* AudioEngine::instance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance.reset(new AudioEngine());
    return g_instance.get();
}

void AudioEngine::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_instance.reset();
}

AudioEngine::AudioEngine() : recorder_(std::make_unique<RecordingAudioBackend>()) {}

// Passing null removes the device, and the recorder answers again.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }

namespace {

// The device backend when one is installed, else the recorder answers.
AudioBackend& active(const std::unique_ptr<AudioBackend>& device, const std::unique_ptr<RecordingAudioBackend>& rec) {
    return device ? *device : static_cast<AudioBackend&>(*rec);
}

// A sound the search path does not find plays nothing, so it is neither played nor recorded.
bool soundFound(const char* kind, const std::string& file) { return !core::findPackaged(kind, file).path.empty(); }

// A call's record with its name and, for effects, the id; callers add what else they pass.
AudioCall callNamed(const char* op, unsigned effectId = 0) {
    AudioCall c;
    c.op = op;
    c.id = effectId;
    return c;
}

}  // namespace

void AudioEngine::record(AudioCall call) {
    // The time is stamped here, so callers leave it unset. It is read before the lock is taken,
    // which keeps the Director call outside it.
    call.time = Director::instance()->getTotalTime();
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!soundFound("music", file)) {
        // The device stops the music that played before it looks for the new one.
        stopBackgroundMusic();
        return;
    }
    AudioCall c = callNamed("playMusic");
    c.file = file;
    c.loop = loop;
    // The record carries the volume in force when the track starts, although playMusic itself is
    // not given one.
    c.value = volume_;
    record(c);
    active(backend_, recorder_).playMusic(file, loop);
}

void AudioEngine::stopBackgroundMusic(bool) {
    record(callNamed("stopMusic"));
    active(backend_, recorder_).stopMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Remembered for the record of the next track as well as passed on; the value is not clamped
    // here.
    volume_ = volume;
    AudioCall c = callNamed("musicVolume");
    c.value = volume;
    record(c);
    active(backend_, recorder_).setMusicVolume(volume);
}

bool AudioEngine::isBackgroundMusicPlaying() const { return active(backend_, recorder_).isMusicPlaying(); }

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // kNoEffect tells the caller that nothing was started; no call is recorded.
    if (!soundFound("sound", file)) return kNoEffect;
    // The backend is called before recording, unlike in the other methods, because the record
    // needs the id that it returns.
    const unsigned id = active(backend_, recorder_).playEffect(file, loop, pitch, pan, gain);
    AudioCall c = callNamed("playEffect", id);
    c.file = file;
    c.loop = loop;
    c.value = gain;
    c.pitch = pitch;
    c.pan = pan;
    record(c);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    // The id is not checked: a stop for an effect that has ended, or for kNoEffect, is recorded
    // and forwarded like any other.
    record(callNamed("stopEffect", id));
    active(backend_, recorder_).stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    record(callNamed("stopAllEffects"));
    active(backend_, recorder_).stopAllEffects();
}

void AudioEngine::pauseEffect(unsigned id) {
    record(callNamed("pauseEffect", id));
    active(backend_, recorder_).pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned id) {
    record(callNamed("resumeEffect", id));
    active(backend_, recorder_).resumeEffect(id);
}

std::vector<AudioCall> AudioEngine::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void AudioEngine::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

}  // namespace engine
