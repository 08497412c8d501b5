/*
 * Turns SDL events into engine calls. handle() sorts each event: mouse events go to the dispatcher
 * as touches, while window and key events go to their own handlers. Quit and screenshot requests
 * are only stored as flags, for the caller to poll. Everything engine-side is looked up through
 * the singletons at each event, so no engine pointer is held between events.
 */
#include "window_input.h"

#include "engine/director.h"
#include "engine/events.h"

namespace harness {
namespace {

constexpr int kTouchId = 0;

engine::GLView* view() { return engine::Director::instance()->getOpenGLView(); }
engine::EventDispatcher* dispatcher() { return engine::Director::instance()->getEventDispatcher(); }

// SDL counts y down from the top. Without a view, only y is flipped, unscaled: window (10, 100)
// gives (10, 540).
engine::Vec2 designPoint(int x, int y) {
    if (engine::GLView* v = view()) return v->frameToDesign(engine::Vec2(float(x), float(y)));
    return engine::Vec2(float(x), 640.f - float(y));
}

}  // namespace

void WindowInput::noteWindowSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A zero width or height is dropped, so the view keeps its last size.
    if (engine::GLView* v = view(); v && w > 0 && h > 0) v->setFrameSize(float(w), float(h));
}

// Reading clears the flag, so several presses between two calls yield one screenshot.
bool WindowInput::takeScreenshotRequest() {
    const bool asked = screenshotAsked_;
    screenshotAsked_ = false;
    return asked;
}

void WindowInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT: handleWindow(e.window); break;
        case SDL_MOUSEBUTTONDOWN:
            // mouseDown_ pairs each began with one ended; moves outside that pair are dropped.
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                dispatcher()->dispatchTouchBegan(kTouchId, designPoint(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) dispatcher()->dispatchTouchMoved(kTouchId, designPoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                dispatcher()->dispatchTouchEnded(kTouchId, designPoint(e.button.x, e.button.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: handleKey(e.key); break;
        default: break;
    }
}

void WindowInput::handleWindow(const SDL_WindowEvent& w) {
    engine::Application* app = engine::Application::instance();
    if (w.event == SDL_WINDOWEVENT_SIZE_CHANGED) noteWindowSize();
    if (w.event == SDL_WINDOWEVENT_MINIMIZED && app) app->applicationDidEnterBackground();
    if (w.event == SDL_WINDOWEVENT_RESTORED && app) app->applicationWillEnterForeground();
}

void WindowInput::handleKey(const SDL_KeyboardEvent& k) {
    // A held key reaches the game as one press and one release.
    if (k.repeat) return;
    const bool pressed = k.type == SDL_KEYDOWN;
    switch (k.keysym.sym) {
        case SDLK_ESCAPE: dispatcher()->dispatchKey(engine::KeyCode::KEY_ESCAPE, pressed); break;
        case SDLK_BACKSPACE: dispatcher()->dispatchKey(engine::KeyCode::KEY_BACKSPACE, pressed); break;
        case SDLK_F12:
            if (pressed) screenshotAsked_ = true;
            break;
        default: break;
    }
}

}  // namespace harness
