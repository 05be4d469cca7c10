#pragma once
// Draws the engine's world and UI into an SDL renderer: sprites as projected 3D quads with back
// faces culled, world texts, then every canvas. Textures and text images are cached here.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl/view_math.hpp"

struct SDL_Renderer;

namespace pellavo::sdl {

class Drawer {
  public:
    explicit Drawer(SDL_Renderer* renderer);
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // Clears the window, draws one frame into the letterboxed viewport. Does not present.
    void draw_frame();
    // The viewport of the last drawn frame (or of the current output size before the first).
    Viewport viewport() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pellavo::sdl
