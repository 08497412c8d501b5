/*
 * Plays music and sound effects through SDL2_mixer, whose functions are looked up at run time and
 * called through one shared table. Building the backend fills that table and then opens an audio
 * device, falling back to SDL's dummy driver; if that fails too, open_ is false and requests make
 * no sound. One music track plays at a time, while effects share a fixed set of channels. Each
 * effect request gets an id, and owners_ records which id last took a channel, so that later stop,
 * pause and resume calls can find it.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/audio_sdl.h"
#include "engine/files.h"
#include "engine/log.h"
#include "../core/late_library.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr int kChannels = 32;

// Clamps to 0..1, then rounds to the mixer's scale, where MIX_MAX_VOLUME is 128: 0.7 gives 89.6 +
// 0.5, cut to 90, and 1.5 gives 128.
int toMixVolume(float v) {
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
}

// SDL2_mixer and its decoders (FluidSynth, GLib, JACK, FLAC, Opus...) are opened when the device
// audio is installed, which only a window does: headless runs never load them.
struct Mixer {
    // decltype takes the pointer types from the SDL_mixer header without calling anything, so
    // these fields need no link to the library.
    decltype(&Mix_OpenAudio) openAudio;
    decltype(&Mix_CloseAudio) closeAudio;
    decltype(&Mix_AllocateChannels) allocateChannels;
    decltype(&Mix_LoadMUS) loadMUS;
    decltype(&Mix_FreeMusic) freeMusic;
    decltype(&Mix_MusicDuration) musicDuration;
    decltype(&Mix_PlayMusic) playMusic;
    decltype(&Mix_HaltMusic) haltMusic;
    decltype(&Mix_VolumeMusic) volumeMusic;
    decltype(&Mix_PlayingMusic) playingMusic;
    decltype(&Mix_LoadWAV_RW) loadWAV_RW;
    decltype(&Mix_FreeChunk) freeChunk;
    decltype(&Mix_PlayChannelTimed) playChannelTimed;
    decltype(&Mix_HaltChannel) haltChannel;
    decltype(&Mix_Pause) pause;
    decltype(&Mix_Resume) resume;
    decltype(&Mix_Playing) playing;
    decltype(&Mix_Volume) volume;
    decltype(&Mix_SetPanning) setPanning;
};

std::optional<Mixer> openMixer() {
    void* library = core::openLateLibrary("libSDL2_mixer-2.0.so.0");
    if (!library) {
        logError("audio: SDL2_mixer cannot be loaded (%s); the game plays in silence", dlerror());
        return std::nullopt;
    }
    Mixer mixer{};
    // The chain stops at the first name not found and leaves the later pointers null. Such a table
    // is never handed out, so callers need not test single functions.
    const bool complete =
        core::findFunction(library, "Mix_OpenAudio", mixer.openAudio) &&
        core::findFunction(library, "Mix_CloseAudio", mixer.closeAudio) &&
        core::findFunction(library, "Mix_AllocateChannels", mixer.allocateChannels) &&
        core::findFunction(library, "Mix_LoadMUS", mixer.loadMUS) &&
        core::findFunction(library, "Mix_FreeMusic", mixer.freeMusic) &&
        core::findFunction(library, "Mix_MusicDuration", mixer.musicDuration) &&
        core::findFunction(library, "Mix_PlayMusic", mixer.playMusic) &&
        core::findFunction(library, "Mix_HaltMusic", mixer.haltMusic) &&
        core::findFunction(library, "Mix_VolumeMusic", mixer.volumeMusic) &&
        core::findFunction(library, "Mix_PlayingMusic", mixer.playingMusic) &&
        core::findFunction(library, "Mix_LoadWAV_RW", mixer.loadWAV_RW) &&
        core::findFunction(library, "Mix_FreeChunk", mixer.freeChunk) &&
        core::findFunction(library, "Mix_PlayChannelTimed", mixer.playChannelTimed) &&
        core::findFunction(library, "Mix_HaltChannel", mixer.haltChannel) &&
        core::findFunction(library, "Mix_Pause", mixer.pause) &&
        core::findFunction(library, "Mix_Resume", mixer.resume) &&
        core::findFunction(library, "Mix_Playing", mixer.playing) &&
        core::findFunction(library, "Mix_Volume", mixer.volume) &&
        core::findFunction(library, "Mix_SetPanning", mixer.setPanning);
    if (!complete) {
        logError("audio: SDL2_mixer lacks a call the game needs; the game plays in silence");
        return std::nullopt;
    }
    return mixer;
}

// Null when SDL2_mixer cannot be opened.
const Mixer* mixer() {
    // Filled on the first call and kept for the whole process, a failure included, so the library
    // is tried and its error logged once.
    static const std::optional<Mixer> opened = openMixer();
    return opened ? &*opened : nullptr;
}

// The mixer of a backend that opened its device, so has found the library.
const Mixer& mix() { return *mixer(); }

// ALSA reports every failed probe of a machine without a sound card straight to stderr. Its lines
// go to the log at debug level instead; the library is the one SDL loads itself.
void alsaLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // strerror wants a positive number, so an err of -2 is looked up as 2. With err 0 the last two
    // parts are empty.
    logTag("alsa", "%s:%d:(%s) %s%s%s", file ? file : "", line, function ? function : "", text, err ? ": " : "",
           err ? std::strerror(err < 0 ? -err : err) : "");
}

void sendAlsaLinesToTheLog() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // Initialising a static runs the lambda once per process, however many backends are built.
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return true;  // no ALSA at all: nothing to quieten
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(&alsaLine);
        return true;  // the library stays loaded: the handler lives in it
    }();
    (void)done;
}

bool openDevice() {
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
           mix().openAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) == 0;
}

// A machine without a sound card still plays the game, silently through SDL's dummy driver.
bool openDeviceOrDummy() {
    // Has to come first: openDevice goes through mix(), which dereferences the table without a
    // test.
    if (!mixer()) return false;
    // Before openDevice, because the probes that make ALSA complain happen there.
    sendAlsaLinesToTheLog();
    if (openDevice()) return true;
    // Copied at once, since the SDL calls below may replace the error text.
    const std::string reason = SDL_GetError();
    // The subsystem must be down before the second try: SDL chooses its driver when audio starts,
    // so the hint would not affect one already running.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Over any driver named in the environment; forgotten again once the device is open.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool dummyOpen = openDevice();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (dummyOpen) {
        logInfoOnce("no audio device",
                    "audio: no usable device (%s); using SDL's dummy driver: the game plays in silence",
                    reason.c_str());
        return true;
    }
    logError("audio: cannot open even the dummy driver: %s", SDL_GetError());
    return false;
}

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend() : open_(openDeviceOrDummy()) {
        // allocateChannels returns how many channels it made, so owners_ has one entry for each. 0
        // means no owner, as ids start at 1.
        if (open_) owners_.assign(mix().allocateChannels(kChannels), 0);
    }

    ~SdlAudioBackend() override {
        if (!open_) return;
        // Playback stops before the sounds are freed, or the mixer could read freed samples; the
        // sounds go before the mixer itself closes.
        mix().haltChannel(-1);
        mix().haltMusic();
        if (music_) mix().freeMusic(music_);
        for (auto& [path, chunk] : chunks_) mix().freeChunk(chunk);
        mix().closeAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playMusic(const std::string& name, bool loop) override {
        if (!open_) return;
        mix().haltMusic();
        if (music_) mix().freeMusic(music_);
        // Cleared before the lookup, so a name that is not found leaves silence and no stale
        // pointer for the next call or the destructor to free again.
        music_ = nullptr;
        const std::string path = resolve(name);
        if (path.empty()) return;
        music_ = mix().loadMUS(path.c_str());
        if (!music_) {
            reportUnplayable(path, SDL_GetError());
            return;
        }
        // The negated test catches 0 as well as the negative value that reports an error. It only
        // logs: the track is still started below.
        if (!(mix().musicDuration(music_) > 0)) reportUnplayable(path, "it holds no sound");
        mix().volumeMusic(toMixVolume(musicVolume_));
        // For music, -1 loops without end and 1 plays once. Effects count the extra repeats
        // instead, so there 0 plays once.
        mix().playMusic(music_, loop ? -1 : 1);
    }

    void stopMusic() override {
        if (open_) mix().haltMusic();
    }

    void setMusicVolume(float v) override {
        musicVolume_ = v;
        if (open_) mix().volumeMusic(toMixVolume(v));
    }

    bool isMusicPlaying() const override { return open_ && mix().playingMusic() != 0; }

    unsigned playEffect(const std::string& name, bool loop, float /*pitch: always 1.0 here*/, float pan,
                        float gain) override {
        // An id is used up even when nothing gets played. It then owns no channel, so stopping or
        // pausing it later does nothing.
        const unsigned id = nextId_++;
        Mix_Chunk* chunk = open_ ? chunkFor(name) : nullptr;
        if (!chunk) return id;
        // The first -1 asks for any free channel and the last one sets no time limit. With all
        // channels busy the result is -1 and this effect is dropped.
        const int channel = mix().playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
        if (channel < 0 || channel >= static_cast<int>(owners_.size())) return id;
        owners_[channel] = id;
        mix().volume(channel, toMixVolume(gain));
        setPan(channel, pan);
        return id;
    }

    void stopEffect(unsigned id) override { withChannelOf(id, [](int channel) { mix().haltChannel(channel); }); }
    void stopAllEffects() override {
        if (open_) mix().haltChannel(-1);
    }
    void pauseEffect(unsigned id) override { withChannelOf(id, [](int channel) { mix().pause(channel); }); }
    void resumeEffect(unsigned id) override { withChannelOf(id, [](int channel) { mix().resume(channel); }); }

private:
    static std::string resolve(const std::string& name) {
        const std::string path = FileUtils::instance()->fullPathForFilename(name);
        if (path.empty()) logError("audio: sound file %s not found", name.c_str());
        return path;
    }

    Mix_Chunk* chunkFor(const std::string& name) {
        // The key is the name as requested, not the resolved path. Only loaded chunks are stored,
        // so a name that failed is tried again on the next request.
        auto it = chunks_.find(name);
        if (it != chunks_.end()) return it->second;
        const std::string path = resolve(name);
        // The final 1 makes the mixer close the opened file, whether or not loading succeeds.
        Mix_Chunk* chunk = path.empty() ? nullptr : mix().loadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!path.empty() && !chunk) reportUnplayable(path, SDL_GetError());
        if (chunk && chunk->alen == 0) reportUnplayable(path, "it holds no sound");
        if (chunk) chunks_[name] = chunk;
        return chunk;
    }

    // A damaged sound plays as silence; it is named once, however often it is asked for.
    void reportUnplayable(const std::string& path, const std::string& why) {
        if (unplayable_.insert(path).second) logError("audio: cannot play %s: %s", path.c_str(), why.c_str());
    }

    static void setPan(int channel, float pan) {
        if (pan < -1) pan = -1;
        if (pan > 1) pan = 1;
        // The two sides add up to 255: pan -1 gives 255 left and 0 right, 0 gives 128 and 127, and
        // 1 gives 0 and 255.
        const auto right = static_cast<Uint8>(127.5f * (pan + 1.f));
        mix().setPanning(channel, static_cast<Uint8>(255 - right), right);
    }

    // An id names its channel only while that channel still plays the same effect.
    template <class F>
    void withChannelOf(unsigned id, F action) {
        if (!open_) return;
        // owners_ is not cleared when a sound ends, hence the second test. A paused channel still
        // counts as playing, so resumeEffect finds it.
        for (size_t channel = 0; channel < owners_.size(); ++channel)
            if (owners_[channel] == id && mix().playing(static_cast<int>(channel))) action(static_cast<int>(channel));
    }

    bool open_;
    Mix_Music* music_ = nullptr;
    float musicVolume_ = 1.f;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> unplayable_;
    std::vector<unsigned> owners_;
    unsigned nextId_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudioBackend() { return std::make_unique<SdlAudioBackend>(); }

}  // namespace engine
