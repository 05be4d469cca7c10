#pragma once
// What tests of the desktop host share: the offscreen drivers, and the SDL events a player's
// mouse and keyboard would send, pushed into the host's queue at window pixels.
#include <SDL.h>

#include <cstdlib>

#include "platform/math.hpp"

namespace test_support {

// The desktop host with no display or sound card: the offscreen window, the software renderer
// (the same pixels on every machine) and the dummy audio driver. Drivers set in the environment
// are kept, so a developer can watch a test in a real window.
inline void use_offscreen_desktop() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// A left-button press (SDL_MOUSEBUTTONDOWN) or release (SDL_MOUSEBUTTONUP) at `px`.
inline SDL_Event button_event(Uint32 type, pellavo::Vec2 px) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(px.x);
    e.button.y = static_cast<int>(px.y);
    return e;
}

inline void push_button(Uint32 type, pellavo::Vec2 px) {
    SDL_Event e = button_event(type, px);
    SDL_PushEvent(&e);
}

inline void push_motion(pellavo::Vec2 px) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(px.x);
    e.motion.y = static_cast<int>(px.y);
    SDL_PushEvent(&e);
}

inline void push_key(SDL_Keycode sym, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// The window's close button.
inline void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace test_support
