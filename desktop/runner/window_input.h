// The window's input as the game's: the left mouse button is the finger (touch id 0), Escape and
// Backspace are the device's back key, minimising and restoring are background and foreground.
#pragma once
#include <SDL.h>

namespace harness {

class WindowInput {
public:
    explicit WindowInput(SDL_Window* window) : window_(window) {}
    // Tells the game's view the window's size (at start and after every resize).
    void noteWindowSize();
    void handle(const SDL_Event& e);
    bool quitRequested() const { return quit_; }
    // True once per F12 press.
    bool takeScreenshotRequest();

private:
    void handleWindow(const SDL_WindowEvent& w);
    void handleKey(const SDL_KeyboardEvent& k);
    SDL_Window* window_;
    bool quit_ = false;
    bool mouseDown_ = false;
    bool screenshotAsked_ = false;
};

}  // namespace harness
