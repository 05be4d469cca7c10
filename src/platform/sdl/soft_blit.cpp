/*
 * Blends and copies 32-bit pixels into an SDL surface in integer arithmetic that follows SDL's
 * rounding. The drawing functions first check surface, formats and modulation and return false
 * with no pixel touched when a case is not theirs, so the caller can draw it another way; true
 * also covers a shape clipped away to nothing. Rectangles are cut to the target's clip and walked
 * row by row, in SSE groups of four where available, with a scalar loop giving the same values for
 * the rest. A triangle is set up once with edge functions, then handed to a row loop with the
 * pixel arithmetic picked for its case. Only blit_triangle also cuts to the surface bounds; for
 * the others the clip must already lie inside the surface.
 */
#include "platform/sdl/soft_blit.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <smmintrin.h>
// Lets blend_swapped_row be compiled for SSE4.1 even when the build itself only assumes SSE2;
// whether it runs is decided on the actual processor in blend_copy.
#define PELLAVO_SSE41 1
#endif

namespace pellavo::sdl::soft {

namespace {

// Asked only after drawable() has passed, so false means RGB888, whose top byte carries nothing.
bool has_alpha(const SDL_Surface* s) { return s->format->format == SDL_PIXELFORMAT_ARGB8888; }

// The pitch counts bytes, hence the step through Uint8. Widening y before the multiplication keeps
// a large surface's offset from overflowing int.
Uint32* row(const SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// What SDL_IntersectRect leaves: an empty rectangle when they do not meet.
SDL_Rect meet(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    // A zero rectangle instead of what the call may leave in `out`: the callers' row loops then
    // run zero times without a test of their own.
    if (SDL_IntersectRect(&a, &b, &out) == SDL_FALSE) return SDL_Rect{0, 0, 0, 0};
    return out;
}

// Floor division, so a quotient can be carried along a row by whole steps.
std::int64_t floor_div(std::int64_t n, std::int64_t d) {
    // C++ division rounds toward zero, so a negative inexact quotient is one too high: -7 / 4
    // gives -1, and the correction makes it -2. `d` must not be 0.
    std::int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return q;
}

// Holds doubled destination coordinates as well as texel coordinates in blit_triangle; the two are
// never mixed in one call of cross().
struct Point {
    int x = 0, y = 0;
};

// Edge function: which side of the line a-b the point (cx, cy) lies on, and twice the area of the
// triangle they span. With y growing downward a positive value means clockwise: (0,0), (8,0),
// (0,8) gives 8 * 8 = 64. The products are int, so coordinates have to stay where they fit.
int cross(const Point& a, const Point& b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Fill rule for a pixel whose middle lies exactly on an edge: it belongs to the triangle only if
// that edge is a top or a left one. Two triangles sharing an edge then draw such a pixel once, not
// twice, which would show when blending. Clockwise, a top edge runs right and a left edge runs up;
// the other winding reverses both.
bool top_left(const Point& a, const Point& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// A numerator that grows by a fixed step per pixel, divided by `area` without a division per
// pixel: quotient and remainder carried along (the triangle loop steps them).
struct Stepper {
    // The value is q + r / area with 0 <= r < area, and the step is split the same way into dq and
    // dr. As r + dr stays below 2 * area, one carry per pixel is enough.
    std::int64_t q = 0, r = 0, dq = 0, dr = 0, area = 1;
    // Needs a positive `a`. With n = 7, step = -3, a = 4: q = 1, r = 3, dq = -1, dr = 1. One step
    // gives q = 0, r = 4, the carry makes that q = 1, r = 0, which is 4 / 4.
    void start(std::int64_t n, std::int64_t step, std::int64_t a) {
        area = a;
        q = floor_div(n, a);
        r = n - q * a;
        dq = floor_div(step, a);
        dr = step - dq * a;
    }
};

// Where a format keeps its channels; alpha -1 without one.
struct Channels {
    int r = 16, g = 8, b = 0, a = 24;
    static Channels of(Uint32 format) {
        int bpp = 0;
        Uint32 rm = 0, gm = 0, bm = 0, am = 0;
        SDL_PixelFormatEnumToMasks(format, &bpp, &rm, &gm, &bm, &am);
        // The position of the lowest set bit is the shift: mask 0x00FF0000 gives 16. A zero mask
        // is caught first because __builtin_ctz(0) is undefined.
        auto shift = [](Uint32 m) { return m ? __builtin_ctz(m) : -1; };
        return {shift(rm), shift(gm), shift(bm), shift(am)};
    }
};

}  // namespace

// All of these hold eight bits per channel in one 32-bit word, so blit_triangle can read a channel
// with a shift and & 0xFF.
bool readable_format(Uint32 f) {
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_ABGR8888 || f == SDL_PIXELFORMAT_RGBA8888 ||
           f == SDL_PIXELFORMAT_BGRA8888 || f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_BGR888;
}

// Leaves out RGB888 and BGR888, which have no alpha to blend by.
bool blendable_format(Uint32 f) { return readable_format(f) && SDL_ISPIXELFORMAT_ALPHA(f); }

// Both accepted formats keep red, green and blue in the same places, so the loops differ only in
// what they do with the top byte.
bool drawable(const SDL_Surface* s) {
    if (!s || !s->pixels) return false;
    const Uint32 f = s->format->format;
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

namespace {

// Every pixel of `rect` becomes s + (255 - sa) * d / 255, channel by channel (s premultiplied):
// what SDL's modulated blit of one colour and its blended fill both come to.
void blend_over(const Target& t, const SDL_Rect& rect, unsigned sr, unsigned sg, unsigned sb, unsigned sa) {
    // The source is premultiplied, so no channel exceeds sa and sr + keep * d / 255 is at most sa
    // + (255 - sa) = 255; the sums below need no clamping. Example: sr = 64, sa = 128, d = 200
    // gives 64 + 127 * 200 / 255 = 64 + 99 = 163.
    const unsigned keep = 255 - sa;
    Uint32 lr[256], lg[256], lb[256], la[256];
    for (unsigned d = 0; d < 256; ++d) {
        // One table entry per possible destination byte, already shifted into place, so the scalar
        // loop only looks up and joins, with no division per pixel.
        const unsigned k = keep * d / 255;
        lr[d] = (sr + k) << 16;
        lg[d] = (sg + k) << 8;
        lb[d] = sb + k;
        la[d] = (sa + k) << 24;
    }
    const SDL_Rect area = meet(rect, t.clip);
    const bool alpha = has_alpha(t.surface);
#ifdef __SSE2__
    // Four pixels at a time: k * d / 255 is (k * d + 1 + (k * d >> 8)) >> 8 for every k * d up
    // to 255 * 255, in 16-bit lanes.
    const __m128i kv = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i one = _mm_set1_epi16(1);
    // Lanes follow the bytes in memory: blue, green, red, alpha, for two pixels.
    const __m128i add =
        _mm_setr_epi16(static_cast<short>(sb), static_cast<short>(sg), static_cast<short>(sr),
                       static_cast<short>(alpha ? sa : 0), static_cast<short>(sb), static_cast<short>(sg),
                       static_cast<short>(sr), static_cast<short>(alpha ? sa : 0));
    // Clears the top byte on an RGB888 surface, where old contents would otherwise survive the
    // arithmetic; the scalar loop leaves 0 there too.
    const __m128i mask = _mm_set1_epi32(alpha ? -1 : 0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    // The largest sum is 65025 + 1 + 254 = 65280, which still fits an unsigned 16-bit lane. For
    // 127 * 200 = 25400 it gives (25400 + 1 + 99) >> 8 = 99, the same as the division in the
    // tables.
    auto lanes = [&](__m128i v) {
        const __m128i k = _mm_mullo_epi16(v, kv);
        const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(k, one), _mm_srli_epi16(k, 8)), 8);
        return _mm_add_epi16(q, add);
    };
#endif
    for (int y = area.y; y < area.y + area.h; ++y) {
        Uint32* p = row(t.surface, y) + area.x;
        int x0 = 0;
#ifdef __SSE2__
        // Rows may start at any pixel, hence the unaligned load and store. Up to three pixels are
        // left, and the table loops go on from x0.
        for (; x0 + 4 <= area.w; x0 += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x0));
            const __m128i lo = lanes(_mm_unpacklo_epi8(d, zero)), hi = lanes(_mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x0),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), mask));
        }
#endif
        if (alpha) {
            for (int x = x0; x < area.w; ++x) {
                const Uint32 d = p[x];
                p[x] = la[d >> 24] | lr[(d >> 16) & 0xFF] | lg[(d >> 8) & 0xFF] | lb[d & 0xFF];
            }
        } else {
            for (int x = x0; x < area.w; ++x) {
                const Uint32 d = p[x];
                p[x] = lr[(d >> 16) & 0xFF] | lg[(d >> 8) & 0xFF] | lb[d & 0xFF];
            }
        }
    }
}

}  // namespace

// Blends one texel colour, modulated, over the whole rectangle. A colour modulation always
// qualifies; with white, only an alpha modulation of a source that has alpha does, and the rest is
// declined.
bool blend_uniform(const Target& t, const SDL_Rect& rect, SDL_Color texel, bool source_alpha, SDL_Color mod) {
    if (!drawable(t.surface)) return false;
    const bool modulate_color = mod.r != 255 || mod.g != 255 || mod.b != 255;
    if (!modulate_color && (mod.a == 255 || !source_alpha)) return false;
    // A source without alpha counts as opaque, whatever its texel's alpha says; mod.a can still
    // make it translucent below.
    unsigned sr = texel.r, sg = texel.g, sb = texel.b, sa = source_alpha ? texel.a : 255;
    sr = sr * mod.r / 255;
    sg = sg * mod.g / 255;
    sb = sb * mod.b / 255;
    sa = sa * mod.a / 255;
    // Modulate first, premultiply second: each division drops its remainder, so another order
    // could change the result by one. With texel.r = 200, mod.r = 128 and sa = 128, red goes 200
    // to 100 to 50.
    if (sa < 255) {
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
    }
    blend_over(t, rect, sr, sg, sb, sa);
    return true;
}

bool fill_blend(const Target& t, const SDL_FRect& rect, SDL_Color c) {
    if (!drawable(t.surface)) return false;
    // As the renderer queues a filled rectangle: truncated, at least a pixel each way.
    const SDL_Rect at{static_cast<int>(rect.x), static_cast<int>(rect.y),
                      std::max(static_cast<int>(rect.w), 1), std::max(static_cast<int>(rect.h), 1)};
    // `c` comes in unmultiplied and is premultiplied here, as blend_over expects. With c.a = 0 the
    // blend puts the old colours back.
    blend_over(t, at, c.r * c.a / 255u, c.g * c.a / 255u, c.b * c.a / 255u, c.a);
    return true;
}

namespace {

// One pixel of SDL's blend of swapped red and blue: the two outer channels in one word, with
// its >> 8 for / 255, and opaque texels copied.
inline Uint32 blend_swapped(Uint32 s, Uint32 d) {
    // Takes a texel with red in the low byte and a destination with blue there. Its >> 8 rounds
    // differently from the / 255 used by the other blends, so the two are not interchangeable.
    const Uint32 alpha = s >> 24;
    if (!alpha) return d;
    Uint32 s1 = s & 0xff00ff;
    s1 = (s1 >> 16) | (s1 << 16);
    s &= 0xff00;
    // Opaque texels have to be copied: the formula below would weigh them by 255 / 256 and fall
    // short of the texel's colour.
    if (alpha == 255) return 0xff000000 | s | s1;
    Uint32 dalpha = d >> 24;
    Uint32 d1 = d & 0xff00ff;
    // The differences may wrap below zero; the mask throws the excess away. In the green line, s =
    // 0x4000, d = 0xC000 and alpha = 128 give 0xC000 + 0x00FFC000 = 0x01008000, masked to 0x8000:
    // halfway between 64 and 192.
    d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ff;
    d &= 0xff00;
    d = (d + ((s - d) * alpha >> 8)) & 0xff00;
    // The xor is 255 - alpha. The shift makes this slightly low: alpha 128 over 255 gives 128 +
    // (255 * 127 >> 8) = 128 + 126 = 254.
    dalpha = alpha + (dalpha * (alpha ^ 0xFF) >> 8);
    return d1 | d | (dalpha << 24);
}

#ifdef PELLAVO_SSE41
// Four of them at once, the same 32-bit arithmetic lane by lane.
__attribute__((target("sse4.1"))) void blend_swapped_row(const Uint32* src, Uint32* dst, int n) {
    // _mm_mullo_epi32 and _mm_blendv_epi8 need SSE4.1, so this may be called only after the
    // processor check in blend_copy.
    const __m128i rb = _mm_set1_epi32(0xff00ff), g = _mm_set1_epi32(0xff00), ff = _mm_set1_epi32(0xFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        __m128i s1 = _mm_and_si128(s, rb);
        s1 = _mm_or_si128(_mm_srli_epi32(s1, 16), _mm_slli_epi32(s1, 16));
        const __m128i sg = _mm_and_si128(s, g);
        const __m128i full = _mm_or_si128(opaque, _mm_or_si128(sg, s1));
        const __m128i is_full = _mm_cmpeq_epi32(alpha, ff);
        // Most of a card face: four opaque texels, copied.
        if (_mm_movemask_epi8(is_full) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), full);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        const __m128i d1 = _mm_and_si128(d, rb), dg = _mm_and_si128(d, g);
        // The product keeps its low 32 bits and the shift is logical, so negative differences wrap
        // exactly as in blend_swapped.
        const __m128i r1 = _mm_and_si128(
            _mm_add_epi32(d1, _mm_srli_epi32(_mm_mullo_epi32(_mm_sub_epi32(s1, d1), alpha), 8)), rb);
        const __m128i r2 = _mm_and_si128(
            _mm_add_epi32(dg, _mm_srli_epi32(_mm_mullo_epi32(_mm_sub_epi32(sg, dg), alpha), 8)), g);
        const __m128i ra = _mm_add_epi32(
            alpha, _mm_srli_epi32(_mm_mullo_epi32(_mm_srli_epi32(d, 24), _mm_xor_si128(alpha, ff)), 8));
        const __m128i mixed = _mm_or_si128(_mm_or_si128(r1, r2), _mm_slli_epi32(ra, 24));
        const __m128i is_clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
        // The formula has run on all four lanes; opaque ones now take the plain copy and clear
        // ones the old pixel. An alpha cannot be both 255 and 0, so the order of the two picks
        // does not matter.
        __m128i out = _mm_blendv_epi8(mixed, full, is_full);
        out = _mm_blendv_epi8(out, d, is_clear);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
    // The last one to three pixels go through the scalar form, which gives the same values, so no
    // seam shows.
    for (; x < n; ++x) dst[x] = blend_swapped(src[x], dst[x]);
}
#endif

}  // namespace

// Copies texel for pixel, without scaling: `at` is the unclipped place of the picture, and the
// source must cover all of it, since its size is not checked here.
bool blend_copy(const Target& t, const SDL_Rect& at, const Texels& src) {
    if (!drawable(t.surface) || !src.pixels || src.format != SDL_PIXELFORMAT_ABGR8888) return false;
    const SDL_Rect area = meet(at, t.clip);
#ifdef PELLAVO_SSE41
    // The processor is asked once, on the first call that gets here.
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
#endif
    for (int y = area.y; y < area.y + area.h; ++y) {
        // Skips the texels that clipping cut off above and to the left: with at.x = -3 and a clip
        // starting at 0, reading begins at texel 3. The source pitch counts texels, the surface's
        // counts bytes.
        const Uint32* s = src.pixels + static_cast<std::ptrdiff_t>(y - at.y) * src.pitch_px + (area.x - at.x);
        Uint32* d = row(t.surface, y) + area.x;
#ifdef PELLAVO_SSE41
        if (sse41) {
            blend_swapped_row(s, d, area.w);
            continue;
        }
#endif
        for (int x = 0; x < area.w; ++x) d[x] = blend_swapped(s[x], d[x]);
    }
    return true;
}

namespace {

// One texel of SDL's modulated blend; `sr`..`sa` already read from the texel.
inline Uint32 blend_modulated_pixel(unsigned sr, unsigned sg, unsigned sb, unsigned sa, Uint32 d, SDL_Color m,
                                    bool alpha_dst) {
    // Same order as blend_uniform: modulate, premultiply by the modulated alpha, then blend. The
    // caller has already sorted red and blue, so this works for both source formats.
    sr = sr * m.r / 255;
    sg = sg * m.g / 255;
    sb = sb * m.b / 255;
    sa = sa * m.a / 255;
    if (sa < 255) {
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
    }
    const unsigned keep = 255 - sa;
    const unsigned dr = sr + keep * ((d >> 16) & 0xFF) / 255, dg = sg + keep * ((d >> 8) & 0xFF) / 255,
                   db = sb + keep * (d & 0xFF) / 255;
    if (!alpha_dst) return dr << 16 | dg << 8 | db;
    return (sa + keep * (d >> 24) / 255) << 24 | dr << 16 | dg << 8 | db;
}

#ifdef __SSE2__
// x * y / 255 for 16-bit lanes holding bytes: (t + 1 + (t >> 8)) >> 8 is t / 255 up to 255 * 255.
inline __m128i mul255(__m128i x, __m128i y) {
    const __m128i t = _mm_mullo_epi16(x, y);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}
#endif

}  // namespace

// Like blend_copy but with a modulation, and with the same demand that the source cover `at`. An
// unmodulated blend is declined, as blend_copy rounds that case in its own way.
bool blend_modulated(const Target& t, const SDL_Rect& at, const Texels& src, SDL_Color mod) {
    if (!drawable(t.surface) || !src.pixels) return false;
    if (src.format != SDL_PIXELFORMAT_ABGR8888 && src.format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255) return false;
    const bool swapped = src.format == SDL_PIXELFORMAT_ABGR8888;  // red in the low byte
    const bool alpha_dst = has_alpha(t.surface);
    const SDL_Rect area = meet(at, t.clip);
#ifdef __SSE2__
    // Lanes in the window's order (blue, green, red, alpha); an ABGR texel is turned to it.
    const __m128i mv = _mm_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a);
    // Selects blue, green and red, leaving out the alpha lane, for two pixels.
    const __m128i colour_lanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i ff = _mm_set1_epi16(255), zero = _mm_setzero_si128();
    const __m128i keep_mask = _mm_set1_epi32(alpha_dst ? -1 : 0x00FFFFFF);
    // Blends two pixels held as 16-bit lanes; the steps match blend_modulated_pixel.
    auto two = [&](__m128i s, __m128i d) {
        if (swapped) {
            // Exchanges lanes 0 and 2 of each pixel. It has to come before the modulation, whose
            // factors stand in blue, green, red order.
            s = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
        }
        s = mul255(s, mv);
        // Spreads each pixel's modulated alpha over its four lanes, to serve both the
        // premultiplying and the 255 - a factor.
        const __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        // Premultiplied colour lanes, the alpha lane as it is (x * 255 / 255 is x, so opaque
        // texels come out unchanged as SDL leaves them).
        s = _mm_or_si128(_mm_and_si128(colour_lanes, mul255(s, a)), _mm_andnot_si128(colour_lanes, s));
        // Each sum is at most a + (255 - a) = 255, so the packing to bytes afterwards has nothing
        // to clip.
        return _mm_add_epi16(s, mul255(_mm_sub_epi16(ff, a), d));
    };
#endif
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Uint32* s = src.pixels + static_cast<std::ptrdiff_t>(y - at.y) * src.pitch_px + (area.x - at.x);
        Uint32* d = row(t.surface, y) + area.x;
        int x = 0;
#ifdef __SSE2__
        for (; x + 4 <= area.w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
            const __m128i hi = two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), keep_mask));
        }
#endif
        for (; x < area.w; ++x) {
            const Uint32 p = s[x];
            const unsigned c0 = p & 0xFF, c2 = (p >> 16) & 0xFF;
            d[x] = blend_modulated_pixel(swapped ? c0 : c2, (p >> 8) & 0xFF, swapped ? c2 : c0, p >> 24, d[x],
                                         mod, alpha_dst);
        }
    }
    return true;
}

// Draws one textured triangle of either winding, taking the nearest texel. Nothing clamps the
// texel reads, so u and v have to stay within the texture. Vertex positions and texture
// coordinates lose their fractions before any setup.
bool blit_triangle(const Target& t, const Texels& tex, SDL_BlendMode blend, const TriangleVertex& va,
                   const TriangleVertex& vb, const TriangleVertex& vc, SDL_Color color) {
    if (!drawable(t.surface) || !tex.pixels || !readable_format(tex.format)) return false;
    const int tex_w = tex.w, tex_h = tex.h;
    const Channels ch = Channels::of(tex.format);
    if (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND) return false;
    const bool alpha_dst = has_alpha(t.surface);
    const bool modulate_color = color.r != 255 || color.g != 255 || color.b != 255;
    const bool modulate_alpha = color.a != 255;
    const bool blending = blend == SDL_BLENDMODE_BLEND;

    // As the renderer queues them: whole pixels (truncated), then its fixed point of one bit.
    const TriangleVertex* v[3] = {&va, &vb, &vc};
    // Destination points are doubled so that a pixel's middle is a whole number: pixel 3 has its
    // middle at 3.5, stored as 7.
    Point d[3], s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = {static_cast<int>(v[i]->u * tex_w), static_cast<int>(v[i]->v * tex_h)};
        d[i] = {static_cast<int>(v[i]->x) * 2, static_cast<int>(v[i]->y) * 2};
    }
    int area = cross(d[0], d[1], d[2].x, d[2].y);
    // All three points on one line: no pixels to draw, and `area` is a divisor further down.
    if (area == 0) return true;

    const int min_x = std::min(d[0].x, std::min(d[1].x, d[2].x)),
              max_x = std::max(d[0].x, std::max(d[1].x, d[2].x));
    const int min_y = std::min(d[0].y, std::min(d[1].y, d[2].y)),
              max_y = std::max(d[0].y, std::max(d[1].y, d[2].y));
    // The right and bottom ends are exclusive: corners at 0 and 4 are stored as 0 and 8 and give a
    // width of 4, pixels 0 to 3.
    SDL_Rect box{min_x >> 1, min_y >> 1, (max_x - min_x) >> 1, (max_y - min_y) >> 1};
    // The texture coordinates reach the last texel, not one past it.
    {
        const int sx0 = std::min(s[0].x, std::min(s[1].x, s[2].x)),
                  sx1 = std::max(s[0].x, std::max(s[1].x, s[2].x));
        const int sy0 = std::min(s[0].y, std::min(s[1].y, s[2].y)),
                  sy1 = std::max(s[0].y, std::max(s[1].y, s[2].y));
        // With a 64 texel wide texture and u from 0 to 1, the far corners move from 64 to 63. When
        // all corners share one column there is no range to shorten, and it is left alone.
        if (sx1 - sx0 > 0)
            for (Point& p : s)
                if (p.x == sx1) --p.x;
        if (sy1 - sy0 > 0)
            for (Point& p : s)
                if (p.y == sy1) --p.y;
    }
    box = meet(box, SDL_Rect{0, 0, t.surface->w, t.surface->h});
    box = meet(box, t.clip);
    if (box.w <= 0 || box.h <= 0) return true;

    // From here `area` is positive, as Stepper and the remainder tests require; the winding is
    // kept apart for the sign flip and the fill rule.
    const bool clockwise = area > 0;
    area = std::abs(area);
    // How much each edge function changes per pixel to the right (the _y values) and per row down
    // (the _x values). The factor 2 is there because one pixel is two units in doubled
    // coordinates.
    int d2d1_y = (d[1].y - d[2].y) * 2, d0d2_y = (d[2].y - d[0].y) * 2, d1d0_y = (d[0].y - d[1].y) * 2;
    int d1d2_x = (d[2].x - d[1].x) * 2, d2d0_x = (d[0].x - d[2].x) * 2, d0d1_x = (d[1].x - d[0].x) * 2;
    // The three edge values add up to `area`, so a texel coordinate is s2 + (w0 * (s0 - s2) + w1 *
    // (s1 - s2)) / area. The third edge value therefore serves only the inside test.
    const int s2s0_x = s[0].x - s[2].x, s2s1_x = s[1].x - s[2].x;
    const int s2s0_y = s[0].y - s[2].y, s2s1_y = s[1].y - s[2].y;
    const int px = box.x * 2 + 1, py = box.y * 2 + 1;  // the middle of the first pixel
    int w0_row = cross(d[1], d[2], px, py), w1_row = cross(d[2], d[0], px, py),
        w2_row = cross(d[0], d[1], px, py);
    // A counter-clockwise triangle has negative values inside; flipping them with their steps lets
    // one test, not below zero, serve both windings.
    if (!clockwise) {
        for (int* k : {&d2d1_y, &d0d2_y, &d1d0_y, &d1d2_x, &d2d0_x, &d0d1_x, &w0_row, &w1_row, &w2_row})
            *k = -*k;
    }
    // The values are whole numbers, so -1 pushes a middle lying exactly on the edge (0) outside
    // and leaves all others on their side.
    const int bias0 = top_left(d[1], d[2], clockwise) ? 0 : -1;
    const int bias1 = top_left(d[2], d[0], clockwise) ? 0 : -1;
    const int bias2 = top_left(d[0], d[1], clockwise) ? 0 : -1;
    // Widened before multiplying, since a coordinate times the area can pass the int range.
    const std::int64_t s2x_area = static_cast<std::int64_t>(s[2].x) * area;
    const std::int64_t s2y_area = static_cast<std::int64_t>(s[2].y) * area;
    const std::int64_t step_u =
        static_cast<std::int64_t>(d2d1_y) * s2s0_x + static_cast<std::int64_t>(d0d2_y) * s2s1_x;
    const std::int64_t step_v =
        static_cast<std::int64_t>(d2d1_y) * s2s0_y + static_cast<std::int64_t>(d0d2_y) * s2s1_y;

    // SDL copies texels as they are only between equal formats.
    const bool plain_copy =
        !blending && !modulate_color && !modulate_alpha && tex.format == t.surface->format->format;
    // Unmodulated blending: an opaque texel replaces, a clear one keeps what is there.
    const bool plain_blend = blending && !modulate_color && !modulate_alpha;
    // What goes into the top byte for an opaque texel, and which old bits a clear texel keeps: on
    // RGB888 that byte comes out 0 in both cases.
    const Uint32 opaque_bits = alpha_dst ? 0xFF000000u : 0u;
    const Uint32 keep_mask = alpha_dst ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // Each case gets its own copy of the row loop (`pixel` inlined), so the per-pixel work is
    // only its own arithmetic.
    // Four pixels a step (`four`, when given) need the remainders and offsets in 32-bit lanes.
    const bool narrow = area < (1 << 30) && static_cast<std::int64_t>(tex.pitch_px) * tex_h < (1ll << 31);
    // Walks the box row by row, calling pixel(texel, out) for one pixel and `four` for groups.
    // Passing nullptr as `four` drops the group code at compile time.
    auto rows = [&](auto pixel, auto four) {
        const std::ptrdiff_t pitch = tex.pitch_px;
        int w0_at = w0_row, w1_at = w1_row, w2_at = w2_row;
        for (int y = 0; y < box.h; ++y) {
            // The run of the row inside all three edges (each edge function is linear in x), so
            // no pixel of it needs testing.
            std::int64_t lo = 0, hi = box.w - 1;
            // Copied with the bias before the row values move on, because the texture setup below
            // needs this row's numbers.
            const int at_row[3] = {w0_at + bias0, w1_at + bias1, w2_at + bias2};
            const int steps[3] = {d2d1_y, d0d2_y, d1d0_y};
            for (int e = 0; e < 3; ++e) {
                // Solves at + step * x >= 0 for x. Rising edge: at = -7, step = 4 gives -floor(-7
                // / 4) = 2, and indeed -7 + 8 = 1 while x = 1 gives -3. A falling edge limits the
                // right end, and a constant negative one empties the row, since lo is never below
                // 0.
                if (steps[e] > 0)
                    lo = std::max(lo, -floor_div(at_row[e], steps[e]));
                else if (steps[e] < 0)
                    hi = std::min(hi, floor_div(at_row[e], -steps[e]));
                else if (at_row[e] < 0)
                    hi = -1;
            }
            // Moved on before the empty-row test, or a skipped row would leave the following ones
            // with stale edge values.
            w0_at += d1d2_x;
            w1_at += d2d0_x;
            w2_at += d0d1_x;
            if (lo > hi) continue;
            Uint32* out = row(t.surface, box.y + y) + box.x;
            // The bias is taken off again: it belongs to the inside test, and would shift the
            // texture if it stayed in.
            const int w0 = at_row[0] - bias0 + static_cast<int>(lo) * d2d1_y;
            const int w1 = at_row[1] - bias1 + static_cast<int>(lo) * d0d2_y;
            Stepper u, vv;
            u.start(
                static_cast<std::int64_t>(w0) * s2s0_x + static_cast<std::int64_t>(w1) * s2s1_x + s2x_area,
                step_u, area);
            vv.start(
                static_cast<std::int64_t>(w0) * s2s0_y + static_cast<std::int64_t>(w1) * s2s1_y + s2y_area,
                step_v, area);
            // The texel's offset, carried along with both quotients (inside, the numerators are
            // not negative: the floor is the truncation). The carries are masks, not branches:
            // along a turned card they come at no pattern the processor could guess.
            std::ptrdiff_t at = static_cast<std::ptrdiff_t>(vv.q) * pitch + static_cast<std::ptrdiff_t>(u.q);
            const std::ptrdiff_t at_step =
                static_cast<std::ptrdiff_t>(vv.dq) * pitch + static_cast<std::ptrdiff_t>(u.dq);
            std::int64_t ur = u.r, vr = vv.r;
            const std::int64_t udr = u.dr, vdr = vv.dr, full = area;
            // Moves one pixel on. A carry mask is -1 or 0, so subtracting uc adds one texel and
            // `pitch & vc` adds one texture row. With full = 64, ur = 60 and udr = 10, ur becomes
            // 70, then 6, and `at` gains one extra texel.
            auto step = [&] {
                at += at_step;
                ur += udr;
                const std::int64_t uc = -static_cast<std::int64_t>(ur >= full);
                ur -= full & uc;
                at -= uc;
                vr += vdr;
                const std::int64_t vc = -static_cast<std::int64_t>(vr >= full);
                vr -= full & vc;
                at += pitch & vc;
            };
            int x = static_cast<int>(lo);
#ifdef __SSE2__
            if constexpr (!std::is_same_v<decltype(four), std::nullptr_t>) {
                // The lanes take some setup, so only runs of at least eight pixels, two full
                // groups, go this way.
                if (narrow && hi - lo + 1 >= 8) {
                    // Lane k starts k pixels on; all four then step four pixels at a time (the
                    // numerator grows by four steps, at most one carry past the area).
                    alignas(16) std::int32_t at4[4], ur4[4], vr4[4];
                    // The four step() calls also move at, ur and vr, but x stays: the scalar state
                    // is out of step with x until it is reloaded after the group loop.
                    for (int k = 0; k < 4; ++k) {
                        at4[k] = static_cast<std::int32_t>(at);
                        ur4[k] = static_cast<std::int32_t>(ur);
                        vr4[k] = static_cast<std::int32_t>(vr);
                        step();
                    }
                    // Four steps are split afresh into quotient and remainder, as four times the
                    // single remainder could exceed the area more than once. Now each lane's sum
                    // stays under 2 * area, which `narrow` keeps within a signed 32-bit lane.
                    const std::int64_t uq4 = floor_div(4 * step_u, area), vq4 = floor_div(4 * step_v, area);
                    const __m128i ud = _mm_set1_epi32(static_cast<int>(4 * step_u - uq4 * area));
                    const __m128i vd = _mm_set1_epi32(static_cast<int>(4 * step_v - vq4 * area));
                    const __m128i at_d = _mm_set1_epi32(static_cast<int>(vq4 * pitch + uq4));
                    const __m128i whole = _mm_set1_epi32(area), below = _mm_set1_epi32(area - 1);
                    const __m128i pitch_v = _mm_set1_epi32(static_cast<int>(pitch));
                    __m128i atv = _mm_load_si128(reinterpret_cast<const __m128i*>(at4));
                    __m128i urv = _mm_load_si128(reinterpret_cast<const __m128i*>(ur4));
                    __m128i vrv = _mm_load_si128(reinterpret_cast<const __m128i*>(vr4));
                    for (; x + 3 <= hi; x += 4) {
                        // SSE2 cannot load from four separate offsets, so they are stored and the
                        // texels fetched one at a time.
                        _mm_store_si128(reinterpret_cast<__m128i*>(at4), atv);
                        four(_mm_setr_epi32(
                                 static_cast<int>(tex.pixels[at4[0]]), static_cast<int>(tex.pixels[at4[1]]),
                                 static_cast<int>(tex.pixels[at4[2]]), static_cast<int>(tex.pixels[at4[3]])),
                             out + x);
                        atv = _mm_add_epi32(atv, at_d);
                        urv = _mm_add_epi32(urv, ud);
                        // Greater than area - 1 means the remainder has reached the area. The mask
                        // is -1 in such lanes, so subtracting it from the offset adds the carried
                        // texel.
                        const __m128i uc = _mm_cmpgt_epi32(urv, below);
                        urv = _mm_sub_epi32(urv, _mm_and_si128(uc, whole));
                        atv = _mm_sub_epi32(atv, uc);
                        vrv = _mm_add_epi32(vrv, vd);
                        const __m128i vc = _mm_cmpgt_epi32(vrv, below);
                        vrv = _mm_sub_epi32(vrv, _mm_and_si128(vc, whole));
                        atv = _mm_add_epi32(atv, _mm_and_si128(vc, pitch_v));
                    }
                    // Lane 0 now stands at pixel x, the first one not drawn, so the scalar loop
                    // can go on from it.
                    at = _mm_cvtsi128_si32(atv);
                    ur = _mm_cvtsi128_si32(urv);
                    vr = _mm_cvtsi128_si32(vrv);
                }
            }
#endif
            // Finishes the run, or draws all of it when no groups were used. The step after the
            // last pixel may leave `at` outside the texture, but it is not read again.
            for (; x <= hi; ++x) {
                pixel(tex.pixels[at], out[x]);
                step();
            }
        }
    };
    if (plain_copy) {
        // The texel goes over whole, alpha byte included, which is right only because both sides
        // have the same format.
        rows([](Uint32 sp, Uint32& o) { o = sp; }, nullptr);
    } else if (plain_blend && tex.format == SDL_PIXELFORMAT_ABGR8888) {
        // The format images load in: red in the low byte.
        auto pixel = [&](Uint32 sp, Uint32& o) {
            const Uint32 a = sp >> 24;
            if (a == 255) {
                o = opaque_bits | (sp & 0xFF) << 16 | (sp & 0xFF00) | ((sp >> 16) & 0xFF);
            } else if (a == 0) {
                o &= keep_mask;
            } else {
                // Premultiplies with / 255, unlike the >> 8 of blend_swapped: this matches the
                // general case at the end, only with the channel places fixed.
                const unsigned sr = (sp & 0xFF) * a / 255, sg = ((sp >> 8) & 0xFF) * a / 255,
                               sb = ((sp >> 16) & 0xFF) * a / 255;
                const unsigned k = 255 - a;
                const unsigned dr = sr + k * ((o >> 16) & 0xFF) / 255, dg = sg + k * ((o >> 8) & 0xFF) / 255,
                               db = sb + k * (o & 0xFF) / 255;
                o = (alpha_dst ? (a + k * (o >> 24) / 255) << 24 : 0u) | dr << 16 | dg << 8 | db;
            }
        };
#ifdef __SSE2__
        // Most of a face: four opaque texels copied, or four clear ones leaving the pixels.
        const __m128i ff = _mm_set1_epi32(0xFF), green = _mm_set1_epi32(0xFF00);
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(opaque_bits));
        auto four = [&](__m128i sv, Uint32* o) {
            const __m128i a = _mm_srli_epi32(sv, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, ff)) == 0xFFFF) {
                const __m128i swapped = _mm_or_si128(
                    _mm_or_si128(_mm_slli_epi32(_mm_and_si128(sv, ff), 16), _mm_and_si128(sv, green)),
                    _mm_and_si128(_mm_srli_epi32(sv, 16), ff));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(opaque, swapped));
                return;
            }
            // Other groups, clear or mixed, are stored and sent through `pixel` one by one, which
            // handles each alpha on its own.
            alignas(16) Uint32 sp[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(sp), sv);
            for (int k = 0; k < 4; ++k) pixel(sp[k], o[k]);
        };
        rows(pixel, four);
#else
        rows(pixel, nullptr);
#endif
    } else {
        // The general case: other texel formats, modulation, and copies between unequal formats.
        // Channels are read through the shifts in `ch`, and no group version is given.
        rows(
            [&](Uint32 sp, Uint32& o) {
                // A format without alpha has shift -1, which must not be used as a shift; its
                // texels count as opaque.
                const unsigned a = ch.a < 0 ? 0xFF : (sp >> ch.a) & 0xFF;
                if (plain_blend && a == 255) {
                    o = opaque_bits | ((sp >> ch.r) & 0xFF) << 16 | ((sp >> ch.g) & 0xFF) << 8 |
                        ((sp >> ch.b) & 0xFF);
                    return;
                }
                if (plain_blend && a == 0) {
                    o &= keep_mask;
                    return;
                }
                unsigned sr = (sp >> ch.r) & 0xFF, sg = (sp >> ch.g) & 0xFF, sb = (sp >> ch.b) & 0xFF;
                unsigned sa = a;
                const Uint32 dp = o;
                unsigned dr = (dp >> 16) & 0xFF, dg = (dp >> 8) & 0xFF, db = dp & 0xFF;
                unsigned da = alpha_dst ? dp >> 24 : 0xFF;
                if (modulate_color) {
                    sr = sr * color.r / 255;
                    sg = sg * color.g / 255;
                    sb = sb * color.b / 255;
                }
                if (modulate_alpha) sa = sa * color.a / 255;
                if (blending) {
                    // Premultiplied after modulation, by the modulated alpha. The division by 255
                    // leaves opaque colours unchanged, so the test only saves work.
                    if (sa < 255) {
                        sr = sr * sa / 255;
                        sg = sg * sa / 255;
                        sb = sb * sa / 255;
                    }
                    dr = sr + (255 - sa) * dr / 255;
                    dg = sg + (255 - sa) * dg / 255;
                    db = sb + (255 - sa) * db / 255;
                    da = sa + (255 - sa) * da / 255;
                } else {
                    // Without blending the modulated colour is stored as it is, not premultiplied,
                    // and alpha is simply written along with it.
                    dr = sr;
                    dg = sg;
                    db = sb;
                    da = sa;
                }
                // On RGB888 `da` is dropped and the top byte written as 0.
                o = (alpha_dst ? da << 24 : 0u) | dr << 16 | dg << 8 | db;
            },
            nullptr);
    }
    return true;
}

}  // namespace pellavo::sdl::soft
