#pragma once
// Small pieces shared by the software blits (soft_blit.cpp, soft_triangle.cpp): not an interface.
#include <SDL.h>

#include <cstddef>

namespace pellavo::sdl::soft::detail {

inline bool has_alpha(const SDL_Surface* s) { return s->format->format == SDL_PIXELFORMAT_ARGB8888; }

inline Uint32* row(const SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// What SDL_IntersectRect leaves: an empty rectangle when they do not meet.
inline SDL_Rect meet(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    if (SDL_IntersectRect(&a, &b, &out) == SDL_FALSE) return SDL_Rect{0, 0, 0, 0};
    return out;
}

}  // namespace pellavo::sdl::soft::detail
