// The window's input on the real game: mouse as the finger at the window's scale, the back keys,
// F12, closing, and minimising as background.
#include <gtest/gtest.h>

#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "harness.h"
#include "window_input.h"

namespace {

using engine::Director;
using engine::Vec2;

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy driver needs no display. The hint has to be set before the video subsystem
        // starts, as the driver is chosen then.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Half the design size: every window pixel is two design units.
        window = SDL_CreateWindow("test", 0, 0, 480, 320, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        game.launch();
        input = std::make_unique<harness::WindowInput>(window);
        input->noteWindowSize();
        record();
    }
    void TearDown() override {
        // The listeners' callbacks hold this fixture's address, so they leave the shared
        // dispatcher before the fixture is gone.
        auto* d = Director::instance()->getEventDispatcher();
        // A failed ASSERT in SetUp skips the test body but not TearDown, which therefore has to
        // cope with whatever was not created yet.
        if (touches) d->removeEventListener(touches);
        if (keys) d->removeEventListener(keys);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void record() {
        auto* d = Director::instance()->getEventDispatcher();
        touches = engine::EventListenerTouchOneByOne::create();
        touches->setSwallowTouches(true);
        // Returning true claims the touch; without it the listener would not be told of the moves
        // and the end that follow.
        touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) { seen.push_back({'b', t->getLocation()}); return true; };
        touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { seen.push_back({'m', t->getLocation()}); };
        touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) { seen.push_back({'e', t->getLocation()}); };
        d->addEventListenerWithFixedPriority(touches, -100);
        keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](engine::KeyCode k, engine::Event*) { keyLog.push_back({k, true}); };
        keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) { keyLog.push_back({k, false}); };
        d->addEventListenerWithFixedPriority(keys, -100);
    }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the member filled in has to match the type. A motion carries no
        // button state here: the input has to remember the press itself.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = button;
        }
        return e;
    }
    // A non-zero repeat is how SDL marks the presses it sends while a key is held down.
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    // One touch callback: b for began, m for moved, e for ended, with the place in design units.
    struct Seen {
        char kind;
        Vec2 at;
    };
    struct Key {
        engine::KeyCode code;
        bool pressed;
    };
    harness::Game game;
    // Null until SetUp gets that far, which is how TearDown knows what to undo.
    SDL_Window* window = nullptr;
    std::unique_ptr<harness::WindowInput> input;
    engine::EventListenerTouchOneByOne* touches = nullptr;
    engine::EventListenerKeyboard* keys = nullptr;
    std::vector<Seen> seen;
    std::vector<Key> keyLog;
};

TEST_F(WindowInputTest, TheLeftButtonIsTheFingerInDesignUnits) {
    input->handle(mouse(SDL_MOUSEMOTION, 10, 10));                      // hovering: no touch
    input->handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT));  // not the finger
    // The y is first taken from the window's height, then both are doubled: (240, 80) gives (480,
    // (320 - 80) * 2) = (480, 480), and the release at (0, 320) gives (0, 0).
    input->handle(mouse(SDL_MOUSEBUTTONDOWN, 240, 80));
    input->handle(mouse(SDL_MOUSEMOTION, 120, 160));
    input->handle(mouse(SDL_MOUSEBUTTONUP, 0, 320));
    // The finger is up again, so this motion is hovering and the count below stays at 3.
    input->handle(mouse(SDL_MOUSEMOTION, 30, 30));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, 'b');
    EXPECT_EQ(seen[0].at, Vec2(480, 480));  // window y runs down, design y up
    EXPECT_EQ(seen[1].kind, 'm');
    EXPECT_EQ(seen[1].at, Vec2(240, 320));
    EXPECT_EQ(seen[2].kind, 'e');
    EXPECT_EQ(seen[2].at, Vec2(0, 0));
}

TEST_F(WindowInputTest, EscapeAndBackspaceAreTheBackKeyPressedThenReleased) {
    input->handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
    input->handle(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat is not a second press
    input->handle(key(SDL_KEYUP, SDLK_ESCAPE));
    input->handle(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    input->handle(key(SDL_KEYUP, SDLK_BACKSPACE));
    input->handle(key(SDL_KEYDOWN, SDLK_a));
    // Two keys with a press and a release each; neither the repeat nor the letter a adds an entry.
    ASSERT_EQ(keyLog.size(), 4u);
    EXPECT_EQ(keyLog[0].code, engine::KeyCode::KEY_ESCAPE);
    EXPECT_TRUE(keyLog[0].pressed);
    EXPECT_FALSE(keyLog[1].pressed);
    EXPECT_EQ(keyLog[2].code, engine::KeyCode::KEY_BACKSPACE);
    EXPECT_FALSE(keyLog[3].pressed);
}

TEST_F(WindowInputTest, F12AsksForOneScreenshotAndClosingQuits) {
    input->handle(key(SDL_KEYDOWN, SDLK_F12));
    input->handle(key(SDL_KEYUP, SDLK_F12));
    EXPECT_TRUE(input->takeScreenshotRequest());
    // Taking the request clears it, so one press gives one picture however often the caller asks.
    EXPECT_FALSE(input->takeScreenshotRequest());
    EXPECT_FALSE(input->quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input->handle(quit);
    EXPECT_TRUE(input->quitRequested());
}

TEST_F(WindowInputTest, MinimisingStopsTheFrameLoopAndRestoringRestartsIt) {
    // The loop has to be seen stopped before the window is restored; the second check alone would
    // also pass if minimising did nothing.
    input->handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(Director::instance()->isAnimating());
    input->handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(Director::instance()->isAnimating());
}

}  // namespace
