// A window's platform services: links go to the system's browser through SDL (no shell), and the
// process end ends the window's loop, so that the game is torn down before the status is returned.
#pragma once
#include <SDL.h>

#include <string>

#include "engine/platform.h"

namespace desktop {

class WindowServices : public engine::PlatformServices {
public:
    // How a link reaches the system, as SDL_OpenURL: 0 when it was handed over, else the reason is
    // in SDL_GetError().
    using Opener = int (*)(const char* url);
    explicit WindowServices(Opener open = SDL_OpenURL) : open_(open) {}
    // A link the system cannot open (no browser) is said at warn, with SDL's reason.
    bool openURL(const std::string& url) override;
    void exitProcess(int status) override;

private:
    Opener open_;
};

}  // namespace desktop
