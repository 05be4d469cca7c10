#pragma once
// Two drawing operations of SDL's software renderer done again here, with the same integer
// arithmetic and so the same pixels, but without its general per-pixel code: a blended,
// colour-modulated copy of a one-colour image (a dialog's backdrop over the whole window), and
// a blended textured triangle (a card turned in flight). Each returns false when the case is
// not one it knows; the caller then asks SDL. The arithmetic follows SDL 2's own blitters
// (zlib licence), altered here into row loops; the tests compare the bytes with SDL's.
#include <SDL.h>

namespace pellavo::sdl::soft {

// Where to draw: a 32-bit surface (XRGB8888 or ARGB8888) and the clip in force.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Rect clip{};  // already inside the surface
};

// Whether the target is one these operations draw into.
bool drawable(const SDL_Surface* s);
// Texture formats read here: 32-bit, with or without alpha.
bool readable_format(Uint32 format);
// Those with alpha: the one-colour copy's source.
bool blendable_format(Uint32 format);

// A rectangle filled with `c`, blended, as SDL_RenderFillRectF draws it on the software
// renderer with blending on.
bool fill_blend(const Target& t, const SDL_FRect& rect, SDL_Color c);

struct Texels {
    const Uint32* pixels = nullptr;
    int pitch_px = 0;
    int w = 0, h = 0;
    Uint32 format = 0;    // one of readable_format()
    bool opaque = false;  // every texel fully opaque (or the format has no alpha)
};

// An image of one colour, `texel`, over `rect`, modulated by `mod` and blended, as
// SDL_BlitSurface blits a same-size image with a colour or alpha modulation. (Modulated to
// black, an opaque image of any colours is one.) `source_alpha`: the image's format has alpha.
// False where SDL takes another blitter: a white, fully opaque `mod`, or only alpha modulating
// an image without alpha.
bool blend_uniform(const Target& t, const SDL_Rect& rect, SDL_Color texel, bool source_alpha, SDL_Color mod);

// A same-size copy of `src` (ABGR8888, the format images load in) to `at`, blended without
// modulation, as SDL_BlitSurface blits it into these targets (its per-pixel alpha blitter for
// swapped red and blue). False for another source format.
bool blend_copy(const Target& t, const SDL_Rect& at, const Texels& src);

// The same copy modulated by `mod` (a text's colour, a table fading), as SDL blits it then: each
// texel times the colour, premultiplied by its alpha, over what is there. `src` is ABGR8888,
// ARGB8888, or without alpha (all opaque) XBGR8888 or XRGB8888. False for a white, fully opaque
// `mod` (that is blend_copy) or another format.
bool blend_modulated(const Target& t, const SDL_Rect& at, const Texels& src, SDL_Color mod);

struct TriangleVertex {
    float x = 0, y = 0;  // window pixels
    float u = 0, v = 0;  // 0..1
};

// One textured triangle as SDL_RenderGeometry draws it on the software renderer: `texels` are
// the texture's pixels, `blend` its blend mode (none or blend), `color` the vertices' one
// colour.
bool blit_triangle(const Target& t, const Texels& texels, SDL_BlendMode blend, const TriangleVertex& a,
                   const TriangleVertex& b, const TriangleVertex& c, SDL_Color color);

}  // namespace pellavo::sdl::soft
