/*
 * Plays music and sound effects by calling SDL2_mixer directly, on a real audio device or, when
 * none opens, on SDL's dummy driver. The constructor settles once whether a device is open, and
 * the public methods check that before they touch the mixer. Music has a single slot that each new
 * track replaces. Effects are decoded once, cached by name and played on whichever channel is
 * free, with owners_ linking the id given to the caller to that channel.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/audio_sdl.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr int kChannels = 32;

// Out-of-range values are clamped, and adding 0.5 makes the cast round: 0.3 of 128 is 38.4, which
// gives 38, and 0.7 is 89.6, which gives 90.
int toMixVolume(float v) {
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
}

// ALSA reports every failed probe of a machine without a sound card straight to stderr. Its lines
// go to the log at debug level instead; the library is the one SDL loads itself.
void alsaLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    // vsnprintf cuts a longer message to 1023 characters and the closing zero.
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    logTag("alsa", "%s:%d:(%s) %s%s%s", file ? file : "", line, function ? function : "", text, err ? ": " : "",
           err ? std::strerror(err < 0 ? -err : err) : "");
}

void sendAlsaLinesToTheLog() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return true;  // no ALSA at all: nothing to quieten
        // Null when the library has no such function; ALSA then keeps its own handler.
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(&alsaLine);
        return true;  // the library stays loaded: the handler lives in it
    }();
    (void)done;
}

bool openDevice() {
    // The order matters: the mixer is opened only once SDL's audio subsystem is up, and a failure
    // of either step counts as no device.
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
           Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) == 0;
}

// A machine without a sound card still plays the game, silently through SDL's dummy driver.
bool openDeviceOrDummy() {
    sendAlsaLinesToTheLog();
    if (openDevice()) return true;
    const std::string reason = SDL_GetError();
    // Takes down what the failed try left running, so that the next SDL_InitSubSystem chooses a
    // driver afresh and heeds the hint.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Over any driver named in the environment; forgotten again once the device is open.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool dummyOpen = openDevice();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (dummyOpen) {
        logInfoOnce("no audio device", "audio: no usable device (%s); using SDL's dummy driver: the game plays in silence",
                    reason.c_str());
        return true;
    }
    logError("audio: cannot open even the dummy driver: %s", SDL_GetError());
    return false;
}

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend() : open_(openDeviceOrDummy()) {
        // Sized by the number of channels really allocated, so a channel number is a valid index
        // here. Ids start at 1, which leaves 0 for no owner.
        if (open_) owners_.assign(Mix_AllocateChannels(kChannels), 0);
    }

    ~SdlAudioBackend() override {
        if (!open_) return;
        // Channels and music are silenced first, because the mixer may still be reading the sounds
        // freed next. Closing the mixer comes after its sounds are gone.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playMusic(const std::string& name, bool loop) override {
        if (!open_) return;
        Mix_HaltMusic();
        // The old track is freed only after it was halted, and before the new name is looked up,
        // so a failed request also ends the old music.
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        const std::string path = resolve(name);
        if (path.empty()) return;
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            reportUnplayable(path, Mix_GetError());
            return;
        }
        if (!(Mix_MusicDuration(music_) > 0)) reportUnplayable(path, "it holds no sound");
        Mix_VolumeMusic(toMixVolume(musicVolume_));
        Mix_PlayMusic(music_, loop ? -1 : 1);
    }

    void stopMusic() override {
        if (open_) Mix_HaltMusic();
    }

    void setMusicVolume(float v) override {
        // Kept even when no device is open, and applied again by playMusic when it starts a track.
        musicVolume_ = v;
        if (open_) Mix_VolumeMusic(toMixVolume(v));
    }

    bool isMusicPlaying() const override { return open_ && Mix_PlayingMusic() != 0; }

    unsigned playEffect(const std::string& name, bool loop, float /*pitch: always 1.0 here*/, float pan,
                        float gain) override {
        const unsigned id = nextId_++;
        Mix_Chunk* chunk = open_ ? chunkFor(name) : nullptr;
        if (!chunk) return id;
        const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= static_cast<int>(owners_.size())) return id;
        // Replaces the id of the effect that had this channel before; from here on that older id
        // reaches nothing.
        owners_[channel] = id;
        // A channel keeps its volume from one sound to the next, so it is set for each effect.
        Mix_Volume(channel, toMixVolume(gain));
        setPan(channel, pan);
        return id;
    }

    void stopEffect(unsigned id) override { withChannelOf(id, Mix_HaltChannel); }
    void stopAllEffects() override {
        if (open_) Mix_HaltChannel(-1);
    }
    void pauseEffect(unsigned id) override { withChannelOf(id, Mix_Pause); }
    void resumeEffect(unsigned id) override { withChannelOf(id, Mix_Resume); }

private:
    static std::string resolve(const std::string& name) {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
        if (path.empty()) logError("audio: sound file %s not found", name.c_str());
        return path;
    }

    Mix_Chunk* chunkFor(const std::string& name) {
        auto it = chunks_.find(name);
        if (it != chunks_.end()) return it->second;
        const std::string path = resolve(name);
        Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
        if (!path.empty() && !chunk) reportUnplayable(path, Mix_GetError());
        // alen is the length of the decoded sound in bytes. An empty chunk is reported but still
        // cached and returned.
        if (chunk && chunk->alen == 0) reportUnplayable(path, "it holds no sound");
        if (chunk) chunks_[name] = chunk;
        return chunk;
    }

    // A damaged sound plays as silence; it is named once, however often it is asked for.
    void reportUnplayable(const std::string& path, const std::string& why) {
        // insert reports true only for a path not yet in the set, which is what limits the log to
        // one line per file.
        if (unplayable_.insert(path).second) logError("audio: cannot play %s: %s", path.c_str(), why.c_str());
    }

    static void setPan(int channel, float pan) {
        if (pan < -1) pan = -1;
        if (pan > 1) pan = 1;
        // Pan 0 gives 127.5, cut to 127 on the right and leaving 128 on the left; at 1 the right
        // side gets all 255. Without the clamp above, the cast could leave the range of a byte.
        const auto right = static_cast<Uint8>(127.5f * (pan + 1.f));
        Mix_SetPanning(channel, static_cast<Uint8>(255 - right), right);
    }

    // An id names its channel only while that channel still plays the same effect.
    template <class F>
    void withChannelOf(unsigned id, F action) {
        if (!open_) return;
        for (size_t channel = 0; channel < owners_.size(); ++channel)
            if (owners_[channel] == id && Mix_Playing(static_cast<int>(channel))) action(static_cast<int>(channel));
    }

    bool open_;
    Mix_Music* music_ = nullptr;
    float musicVolume_ = 1.f;
    // Chunks stay until the destructor, since a channel may still be playing one; memory grows
    // with the number of different names played.
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> unplayable_;
    std::vector<unsigned> owners_;
    unsigned nextId_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudioBackend() { return std::make_unique<SdlAudioBackend>(); }

}  // namespace engine
