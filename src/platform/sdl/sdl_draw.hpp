#pragma once
// Draws the engine's world and UI into an SDL renderer: sprites as projected 3D quads with back
// faces culled, world texts, then every canvas. Textures and text images are cached here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl/view_math.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace pellavo::sdl {

class Drawer {
  public:
    // `target` is the surface a software renderer made by SDL_CreateSoftwareRenderer draws
    // into (a window's renderer finds its own).
    explicit Drawer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // Draws one frame into the letterboxed viewport. Does not present. On the software
    // renderer only what changed since the last frame is drawn again, over its pixels.
    void draw_frame();
    // Shows the frame drawn (on a window's software renderer only the parts drawn again).
    void present();
    // The window's pixels are lost: draw the next frame whole.
    void invalidate();
    // At rest: frees the scaled copies and the decoded images that are not on screen (made
    // again when needed, the same pixels); returns the bytes.
    std::size_t let_go_at_rest();
    // What the drawer holds: decoded images and scaled copies, in bytes (for the log).
    std::size_t image_bytes() const;
    std::size_t scaled_bytes() const;
    // Partial redraws on (the default where the renderer allows) or off (every frame whole).
    void set_partial(bool on);
    // The viewport of the last drawn frame (or of the current output size before the first).
    Viewport viewport() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pellavo::sdl
