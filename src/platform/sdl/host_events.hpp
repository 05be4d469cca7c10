#pragma once
// The desktop host's input: one SDL event at a time to the engine's input model (pointer in
// reference units, keys by name), and the host's own keys (F11 full screen, Ctrl+Q).
#include <SDL.h>

namespace pellavo::sdl {

class Drawer;

// The window's place between runs (platform/sdl/window_place.hpp): once the game has opened its
// store, the window made hidden is put where the last run left it (`restore`) and shown; at the
// end the place is stored.
void restore_window_place(SDL_Window* window, bool restore);
void store_window_place(SDL_Window* window);

// Feeds one event to the engine; false when the window is to close.
bool handle_event(const SDL_Event& e, SDL_Window* window, SDL_Renderer* renderer, const Drawer& drawer);

}  // namespace pellavo::sdl
