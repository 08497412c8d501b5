// The device audio backend over SDL2_mixer. Without a usable audio device it falls back to SDL's
// dummy driver (said once in the log), so the game never fails for want of sound.
#pragma once
#include <memory>

#include "engine/audio.h"

namespace engine {

// Install with AudioEngine::instance()->setBackend(createSdlAudioBackend()).
std::unique_ptr<AudioBackend> createSdlAudioBackend();

}  // namespace engine
