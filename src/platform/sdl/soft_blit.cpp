/*
 * Blends solid colours and 32-bit images straight into a surface's memory, one texel to a pixel
 * without scaling, with integer arithmetic chosen to round as SDL's own blits do. Solid colours
 * from blend_uniform and fill_blend are premultiplied and end in blend_over, while images go
 * through blend_copy when unmodulated and blend_modulated when tinted or faded. These four return
 * false before writing a pixel when they do not take the case, so the caller can still draw it
 * another way. Rows go through vector code first where available and scalar code finishes them, so
 * a rounding change in one path has to be made in its siblings too.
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
// Means only that the compiler can build single functions for SSE4.1; whether the CPU has it is
// asked at run time in blend_copy.
#define PELLAVO_SSE41 1
#endif

#include "platform/sdl/soft_pixels.hpp"
#include "platform/sdl/soft_rows.hpp"

namespace pellavo::sdl::soft {

using detail::has_alpha;
using detail::meet;
using detail::row;

// Six layouts of 32 bits a pixel; RGB888 and BGR888 are among them, with a fourth byte that
// carries no alpha.
bool readable_format(Uint32 f) {
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_ABGR8888 || f == SDL_PIXELFORMAT_RGBA8888 ||
           f == SDL_PIXELFORMAT_BGRA8888 || f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_BGR888;
}

bool blendable_format(Uint32 f) { return readable_format(f) && SDL_ISPIXELFORMAT_ALPHA(f); }

// Both layouts keep red in bits 16 to 23 and blue in the low byte, so the writers below differ
// only in how they treat the top byte.
bool drawable(const SDL_Surface* s) {
    if (!s || !s->pixels) return false;
    const Uint32 f = s->format->format;
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

namespace {

// Every pixel of `rect` becomes s + (255 - sa) * d / 255, channel by channel (s premultiplied):
// what SDL's modulated blit of one colour and its blended fill both come to.
void blend_over(const Target& t, const SDL_Rect& rect, unsigned sr, unsigned sg, unsigned sb, unsigned sa) {
    // Needs sa <= 255 and each colour <= sa. Then s + keep * d / 255 cannot pass 255, and no
    // channel carries into its neighbour. With sr = 100, sa = 128 and d = 200, keep is 127, 127 *
    // 200 / 255 gives 99 and the result is 199.
    const unsigned keep = 255 - sa;
    // One table per channel, already shifted into place, so the scalar loops need no division per
    // pixel.
    Uint32 lr[256], lg[256], lb[256], la[256];
    for (unsigned d = 0; d < 256; ++d) {
        const unsigned k = keep * d / 255;
        lr[d] = (sr + k) << 16;
        lg[d] = (sg + k) << 8;
        lb[d] = sb + k;
        la[d] = (sa + k) << 24;
    }
    const SDL_Rect area = meet(rect, t.clip);
    const bool alpha = has_alpha(t.surface);
    if (sa == 255) {
        // Nothing shows through (a circle mask's outside, a black backdrop): a plain fill, with
        // nothing to read.
        const Uint32 v = (alpha ? 0xFF000000u : 0u) | sr << 16 | sg << 8 | sb;
        for (int y = area.y; y < area.y + area.h; ++y) std::fill_n(row(t.surface, y) + area.x, area.w, v);
        return;
    }
#ifdef __SSE2__
    // Four pixels at a time: k * d / 255 is (k * d + 1 + (k * d >> 8)) >> 8 for every k * d up
    // to 255 * 255, in 16-bit lanes.
    const __m128i kv = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i add =
        _mm_setr_epi16(static_cast<short>(sb), static_cast<short>(sg), static_cast<short>(sr),
                       static_cast<short>(alpha ? sa : 0), static_cast<short>(sb), static_cast<short>(sg),
                       static_cast<short>(sr), static_cast<short>(alpha ? sa : 0));
    // Without an alpha channel the top byte is written as 0, the same as the scalar loop leaves
    // it.
    const __m128i mask = _mm_set1_epi32(alpha ? -1 : 0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    // The largest sum, 65025 + 1 + 254, still fits an unsigned 16-bit lane, which is why the
    // shifts must be logical. For 127 * 200 = 25400 it is (25400 + 1 + 99) >> 8 = 99, as the table
    // has it.
    auto lanes = [&](__m128i v) {
        const __m128i k = _mm_mullo_epi16(v, kv);
        const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(k, one), _mm_srli_epi16(k, 8)), 8);
        return _mm_add_epi16(q, add);
    };
#endif
    [[maybe_unused]] const bool wide = detail::have_avx2();
    for (int y = area.y; y < area.y + area.h; ++y) {
        Uint32* p = row(t.surface, y) + area.x;
        int x0 = 0;
#ifdef PELLAVO_AVX2
        if (wide)
            x0 = detail::over_row_8(p, area.w, keep, sr, sg, sb, alpha ? sa : 0, alpha ? ~0u : 0x00FFFFFFu);
#endif
#ifdef __SSE2__
        for (; x0 + 4 <= area.w; x0 += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x0));
            const __m128i lo = lanes(_mm_unpacklo_epi8(d, zero)), hi = lanes(_mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x0),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), mask));
        }
#endif
        // Takes the pixels left after x0, or the whole row when no vector path was built in.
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

// Draws an image whose texels all have the one colour `texel`, tinted and faded by `mod`, without
// reading an image.
bool blend_uniform(const Target& t, const SDL_Rect& rect, SDL_Color texel, bool source_alpha, SDL_Color mod) {
    if (!drawable(t.surface)) return false;
    const bool modulate_color = mod.r != 255 || mod.g != 255 || mod.b != 255;
    // Refuses what is not a modulated blend: no modulation at all, or an image without alpha that
    // is only faded. blend_modulated refuses the same two, since SDL rounds them differently.
    if (!modulate_color && (mod.a == 255 || !source_alpha)) return false;
    unsigned sr = texel.r, sg = texel.g, sb = texel.b, sa = source_alpha ? texel.a : 255;
    sr = sr * mod.r / 255;
    sg = sg * mod.g / 255;
    sb = sb * mod.b / 255;
    // Modulation comes before premultiplying, and each step truncates, so the order affects the
    // result. An opaque texel with red 200 under mod red 128 and alpha 128 goes to 100, sa to 128,
    // then red to 100 * 128 / 255 = 50.
    sa = sa * mod.a / 255;
    if (sa < 255) {
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
    }
    blend_over(t, rect, sr, sg, sb, sa);
    return true;
}

// `c` is a straight colour, premultiplied here as blend_over requires. The casts go toward zero: x
// = -0.5 lands on 0, and a width of 0.4 is raised to 1.
bool fill_blend(const Target& t, const SDL_FRect& rect, SDL_Color c) {
    if (!drawable(t.surface)) return false;
    // As the renderer queues a filled rectangle: truncated, at least a pixel each way.
    const SDL_Rect at{static_cast<int>(rect.x), static_cast<int>(rect.y),
                      std::max(static_cast<int>(rect.w), 1), std::max(static_cast<int>(rect.h), 1)};
    blend_over(t, at, c.r * c.a / 255u, c.g * c.a / 255u, c.b * c.a / 255u, c.a);
    return true;
}

namespace {

// One pixel of SDL's blend of swapped red and blue: the two outer channels in one word, with
// its >> 8 for / 255, and opaque texels copied.
inline Uint32 blend_swapped(Uint32 s, Uint32 d) {
    const Uint32 alpha = s >> 24;
    // A clear texel must return early: the alpha formula below would turn a destination alpha of
    // 255 into 255 * 255 >> 8 = 254.
    if (!alpha) return d;
    Uint32 s1 = s & 0xff00ff;
    s1 = (s1 >> 16) | (s1 << 16);
    s &= 0xff00;
    // With >> 8 an alpha of 255 is not full weight: 255 over 0 would come out as 254, so opaque
    // texels skip the mix.
    if (alpha == 255) return 0xff000000 | s | s1;
    Uint32 dalpha = d >> 24;
    Uint32 d1 = d & 0xff00ff;
    // The difference may wrap below zero; unsigned arithmetic and the mask still give the right
    // bytes, rounded down. With s = 100, d = 201 and alpha = 128, -101 * 128 / 256 is -50.5, taken
    // as -51, giving 150.
    d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ff;
    d &= 0xff00;
    d = (d + ((s - d) * alpha >> 8)) & 0xff00;
    // Half-transparent over opaque does not stay at 255: 128 + (255 * 127 >> 8) = 254. There is no
    // separate case for RGB888, whose unused byte receives this value too.
    dalpha = alpha + (dalpha * (alpha ^ 0xFF) >> 8);
    return d1 | d | (dalpha << 24);
}

#ifdef PELLAVO_SSE41
// Four of them at once, the same 32-bit arithmetic lane by lane.
__attribute__((target("sse4.1"))) void blend_swapped_row(const Uint32* src, Uint32* dst, int n) {
    const __m128i rb = _mm_set1_epi32(0xff00ff), g = _mm_set1_epi32(0xff00), ff = _mm_set1_epi32(0xFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        __m128i s1 = _mm_and_si128(s, rb);
        s1 = _mm_or_si128(_mm_srli_epi32(s1, 16), _mm_slli_epi32(s1, 16));
        const __m128i sg = _mm_and_si128(s, g);
        // The opaque result is worked out for all four lanes, as it serves both the shortcut below
        // and the per-lane choice at the end.
        const __m128i full = _mm_or_si128(opaque, _mm_or_si128(sg, s1));
        const __m128i is_full = _mm_cmpeq_epi32(alpha, ff);
        // Most of a card face: four opaque texels, copied.
        if (_mm_movemask_epi8(is_full) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), full);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        const __m128i d1 = _mm_and_si128(d, rb), dg = _mm_and_si128(d, g);
        const __m128i r1 = _mm_and_si128(
            _mm_add_epi32(d1, _mm_srli_epi32(_mm_mullo_epi32(_mm_sub_epi32(s1, d1), alpha), 8)), rb);
        const __m128i r2 = _mm_and_si128(
            _mm_add_epi32(dg, _mm_srli_epi32(_mm_mullo_epi32(_mm_sub_epi32(sg, dg), alpha), 8)), g);
        const __m128i ra = _mm_add_epi32(
            alpha, _mm_srli_epi32(_mm_mullo_epi32(_mm_srli_epi32(d, 24), _mm_xor_si128(alpha, ff)), 8));
        const __m128i mixed = _mm_or_si128(_mm_or_si128(r1, r2), _mm_slli_epi32(ra, 24));
        const __m128i is_clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
        // The mix is computed for every lane, then replaced where alpha is 255 or 0, matching the
        // two early returns of blend_swapped.
        __m128i out = _mm_blendv_epi8(mixed, full, is_full);
        out = _mm_blendv_epi8(out, d, is_clear);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
    for (; x < n; ++x) dst[x] = blend_swapped(src[x], dst[x]);
}
#endif

}  // namespace

// Takes only ABGR texels, because the arithmetic swaps red and blue as it blends. `src` must hold
// texels for the whole of `at`; its size is not checked here.
bool blend_copy(const Target& t, const SDL_Rect& at, const Texels& src) {
    if (!drawable(t.surface) || !src.pixels || src.format != SDL_PIXELFORMAT_ABGR8888) return false;
    const SDL_Rect area = meet(at, t.clip);
#ifdef PELLAVO_SSE41
    // Asked once per process. blend_swapped_row is compiled for SSE4.1 whatever the build targets,
    // so calling it on an older CPU would fault.
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
#endif
    [[maybe_unused]] const bool wide = detail::have_avx2();
    for (int y = area.y; y < area.y + area.h; ++y) {
        // Skips the texels clipped off at the top and left: with at.x = -5 and a clip starting at
        // 0, reading starts at texel 5. Widening before the multiplication keeps large offsets
        // from overflowing int.
        const Uint32* s = src.pixels + static_cast<std::ptrdiff_t>(y - at.y) * src.pitch_px + (area.x - at.x);
        Uint32* d = row(t.surface, y) + area.x;
        int x = 0;
#ifdef PELLAVO_AVX2
        if (wide) x = detail::swapped_row_8(s, d, area.w);
#endif
#ifdef PELLAVO_SSE41
        if (sse41) {
            // Finishes the row, its last odd pixels included, so the scalar loop below runs only
            // without SSE4.1.
            blend_swapped_row(s + x, d + x, area.w - x);
            continue;
        }
#endif
        for (; x < area.w; ++x) d[x] = blend_swapped(s[x], d[x]);
    }
    return true;
}

namespace {

// One texel of SDL's modulated blend; `sr`..`sa` already read from the texel.
inline Uint32 blend_modulated_pixel(unsigned sr, unsigned sg, unsigned sb, unsigned sa, Uint32 d, SDL_Color m,
                                    bool alpha_dst) {
    // The same steps in the same order as blend_uniform followed by blend_over, so a one-colour
    // image gives equal pixels either way.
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

}  // namespace

bool blend_modulated(const Target& t, const SDL_Rect& at, const Texels& src, SDL_Color mod) {
    if (!drawable(t.surface) || !src.pixels) return false;
    // The accepted layouts have alpha or the unused byte on top. RGBA8888 and BGRA8888 keep alpha
    // in the low byte, which neither `opaque` nor the channel reads below allow for.
    const Uint32 f = src.format;
    if (f != SDL_PIXELFORMAT_ABGR8888 && f != SDL_PIXELFORMAT_ARGB8888 && f != SDL_PIXELFORMAT_RGB888 &&
        f != SDL_PIXELFORMAT_BGR888)
        return false;
    const bool white = mod.r == 255 && mod.g == 255 && mod.b == 255;
    // An unmodulated image belongs to blend_copy, whose >> 8 rounding differs from the / 255 used
    // here.
    if (white && mod.a == 255) return false;
    // An image without alpha only faded (no colour) takes SDL's own surface-alpha blitter,
    // which rounds another way.
    if (white && !SDL_ISPIXELFORMAT_ALPHA(f)) return false;
    const bool swapped = f == SDL_PIXELFORMAT_ABGR8888 || f == SDL_PIXELFORMAT_BGR888;  // red in the low byte
    // Without an alpha channel every texel counts as opaque, whatever its unused byte holds.
    const Uint32 opaque = SDL_ISPIXELFORMAT_ALPHA(f) ? 0u : 0xFF000000u;
    const bool alpha_dst = has_alpha(t.surface);
    const SDL_Rect area = meet(at, t.clip);
    [[maybe_unused]] const bool wide = detail::have_avx2();
#ifdef __SSE2__
    // Lanes in the window's order (blue, green, red, alpha); an ABGR texel is turned to it.
    const __m128i mv = _mm_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a);
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep_mask = _mm_set1_epi32(alpha_dst ? -1 : 0x00FFFFFF);
    // Blends two pixels widened to 16 bits a channel; each group of four is therefore split into a
    // low and a high half.
    auto two = [&](__m128i s, __m128i d) {
        return detail::modulate_over(swapped ? detail::swap_red_blue(s) : s, d, mv);
    };
#endif
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Uint32* s = src.pixels + static_cast<std::ptrdiff_t>(y - at.y) * src.pitch_px + (area.x - at.x);
        Uint32* d = row(t.surface, y) + area.x;
        int x = 0;
#ifdef PELLAVO_AVX2
        if (wide)
            x = detail::modulated_row_8(s, d, area.w, mod, swapped, opaque, alpha_dst ? ~0u : 0x00FFFFFFu);
#endif
#ifdef __SSE2__
        for (; x + 4 <= area.w; x += 4) {
            const __m128i sv = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)),
                                            _mm_set1_epi32(static_cast<int>(opaque)));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
            const __m128i hi = two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), keep_mask));
        }
#endif
        // `opaque` is applied here as in the vector loop, so an unused byte of 0 does not make the
        // texel vanish.
        for (; x < area.w; ++x) {
            const Uint32 p = s[x] | opaque;
            const unsigned c0 = p & 0xFF, c2 = (p >> 16) & 0xFF;
            d[x] = blend_modulated_pixel(swapped ? c0 : c2, (p >> 8) & 0xFF, swapped ? c2 : c0, p >> 24, d[x],
                                         mod, alpha_dst);
        }
    }
    return true;
}

}  // namespace pellavo::sdl::soft
