#pragma once
// Partial redraws on the software renderer, whose window pixels stay from frame to frame: a
// recording pass lists every primitive of the frame by a hash of all that decides its pixels and
// by its bounds; what differs from the last frame (gone, new, or drawn in another order) is
// drawn again, clipped to its bounds, over the last frame's pixels.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/math.hpp"

namespace pellavo::sdl {

// Mixes the values that decide a primitive's pixels.
struct PrimHash {
    std::uint64_t h = 1469598103934665603ull;
    PrimHash& add(std::uint64_t v) {
        h = (h ^ v) * 1099511628211ull;
        h ^= h >> 29;
        return *this;
    }
    PrimHash& add(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return add(static_cast<std::uint64_t>(bits));
    }
    PrimHash& add(int v) { return add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
    PrimHash& add(SDL_Color c) {
        return add(static_cast<std::uint64_t>(c.r) | c.g << 8 | c.b << 16 |
                   static_cast<std::uint64_t>(c.a) << 24);
    }
    PrimHash& add(Vec2 v) { return add(v.x).add(v.y); }
};

struct Prim {
    std::uint64_t hash = 0;
    SDL_Rect box{};
    // Triangles are rasterized through a scratch surface the size of their clipped bounds,
    // which does not come out the same cut: they are drawn whole or not at all.
    bool whole = false;
};

// The rectangles to draw again, inside clip_px: bounds of what is new, gone or reordered since
// the last frame, merged (each grown over the whole primitives it touches). Empty when nothing
// differs; the whole clip when most of it would be.
std::vector<SDL_Rect> changed_rects(const std::vector<Prim>& prims, const std::vector<Prim>& last_prims,
                                    const SDL_Rect& clip_px);

}  // namespace pellavo::sdl
