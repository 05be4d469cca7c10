// soft::blit_triangle: a textured triangle as SDL's software renderer rasterises it (SDL 2's
// SDL_triangle.c, zlib licence: whole-pixel vertices in a fixed point of one bit, top-left fill
// rule, texel coordinates by barycentric weights), in three jobs: setting the triangle up, walking
// its rows, and the pixel arithmetic of each case.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "platform/sdl/soft_blit.hpp"
#include "platform/sdl/soft_pixels.hpp"
#include "platform/sdl/soft_rows.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pellavo::sdl::soft {

namespace {

using detail::has_alpha;
using detail::meet;
using detail::row;

// Floor division, so a quotient can be carried along a row by whole steps.
std::int64_t floor_div(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return q;
}

struct Point {
    int x = 0, y = 0;
};

int cross(const Point& a, const Point& b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool top_left(const Point& a, const Point& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// A numerator that grows by a fixed step per pixel, divided by `area` without a division per
// pixel: quotient and remainder carried along (the triangle loop steps them).
struct Stepper {
    std::int64_t q = 0, r = 0, dq = 0, dr = 0, area = 1;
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
        auto shift = [](Uint32 m) { return m ? __builtin_ctz(m) : -1; };
        return {shift(rm), shift(gm), shift(bm), shift(am)};
    }
};

// A triangle set up for its row walk: the pixels it may cover, the three edge functions at the
// first pixel with their steps, and the texel coordinates' numerators over twice its area.
struct Walk {
    SDL_Rect box{};
    int area = 0;
    int w0_row = 0, w1_row = 0, w2_row = 0;
    int bias0 = 0, bias1 = 0, bias2 = 0;
    int d2d1_y = 0, d0d2_y = 0, d1d0_y = 0;  // edge steps along a row
    int d1d2_x = 0, d2d0_x = 0, d0d1_x = 0;  // and down a row
    int s2s0_x = 0, s2s1_x = 0, s2s0_y = 0, s2s1_y = 0;
    std::int64_t s2x_area = 0, s2y_area = 0, step_u = 0, step_v = 0;
    // Four pixels a step need the remainders and offsets in 32-bit lanes.
    bool narrow = false;
};

// False when the triangle covers no pixel inside the target's clip.
bool set_up(const Target& t, const Texels& tex, const TriangleVertex* v[3], Walk& w) {
    const int tex_w = tex.w, tex_h = tex.h;
    // As the renderer queues them: whole pixels (truncated), then its fixed point of one bit.
    Point d[3], s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = {static_cast<int>(v[i]->u * tex_w), static_cast<int>(v[i]->v * tex_h)};
        d[i] = {static_cast<int>(v[i]->x) * 2, static_cast<int>(v[i]->y) * 2};
    }
    int area = cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return false;

    const int min_x = std::min(d[0].x, std::min(d[1].x, d[2].x)),
              max_x = std::max(d[0].x, std::max(d[1].x, d[2].x));
    const int min_y = std::min(d[0].y, std::min(d[1].y, d[2].y)),
              max_y = std::max(d[0].y, std::max(d[1].y, d[2].y));
    SDL_Rect box{min_x >> 1, min_y >> 1, (max_x - min_x) >> 1, (max_y - min_y) >> 1};
    // The texture coordinates reach the last texel, not one past it.
    {
        const int sx0 = std::min(s[0].x, std::min(s[1].x, s[2].x)),
                  sx1 = std::max(s[0].x, std::max(s[1].x, s[2].x));
        const int sy0 = std::min(s[0].y, std::min(s[1].y, s[2].y)),
                  sy1 = std::max(s[0].y, std::max(s[1].y, s[2].y));
        if (sx1 - sx0 > 0)
            for (Point& p : s)
                if (p.x == sx1) --p.x;
        if (sy1 - sy0 > 0)
            for (Point& p : s)
                if (p.y == sy1) --p.y;
    }
    box = meet(box, SDL_Rect{0, 0, t.surface->w, t.surface->h});
    box = meet(box, t.clip);
    if (box.w <= 0 || box.h <= 0) return false;

    const bool clockwise = area > 0;
    area = std::abs(area);
    w.box = box;
    w.area = area;
    w.d2d1_y = (d[1].y - d[2].y) * 2, w.d0d2_y = (d[2].y - d[0].y) * 2, w.d1d0_y = (d[0].y - d[1].y) * 2;
    w.d1d2_x = (d[2].x - d[1].x) * 2, w.d2d0_x = (d[0].x - d[2].x) * 2, w.d0d1_x = (d[1].x - d[0].x) * 2;
    w.s2s0_x = s[0].x - s[2].x, w.s2s1_x = s[1].x - s[2].x;
    w.s2s0_y = s[0].y - s[2].y, w.s2s1_y = s[1].y - s[2].y;
    const int px = box.x * 2 + 1, py = box.y * 2 + 1;  // the middle of the first pixel
    w.w0_row = cross(d[1], d[2], px, py), w.w1_row = cross(d[2], d[0], px, py),
    w.w2_row = cross(d[0], d[1], px, py);
    if (!clockwise) {
        for (int* k : {&w.d2d1_y, &w.d0d2_y, &w.d1d0_y, &w.d1d2_x, &w.d2d0_x, &w.d0d1_x, &w.w0_row, &w.w1_row,
                       &w.w2_row})
            *k = -*k;
    }
    w.bias0 = top_left(d[1], d[2], clockwise) ? 0 : -1;
    w.bias1 = top_left(d[2], d[0], clockwise) ? 0 : -1;
    w.bias2 = top_left(d[0], d[1], clockwise) ? 0 : -1;
    w.s2x_area = static_cast<std::int64_t>(s[2].x) * area;
    w.s2y_area = static_cast<std::int64_t>(s[2].y) * area;
    w.step_u =
        static_cast<std::int64_t>(w.d2d1_y) * w.s2s0_x + static_cast<std::int64_t>(w.d0d2_y) * w.s2s1_x;
    w.step_v =
        static_cast<std::int64_t>(w.d2d1_y) * w.s2s0_y + static_cast<std::int64_t>(w.d0d2_y) * w.s2s1_y;
    w.narrow = area < (1 << 30) && static_cast<std::int64_t>(tex.pitch_px) * tex_h < (1ll << 31);
    return true;
}

// The run of each row inside all three edges (each edge function is linear in x, so no pixel of
// it needs testing): `span(y, lo, hi, w0, w1)` with the row's first and last pixel (lo <= hi)
// and the edge functions at lo.
template <typename Span>
void for_each_span(const Walk& w, Span span) {
    int w0_at = w.w0_row, w1_at = w.w1_row, w2_at = w.w2_row;
    for (int y = 0; y < w.box.h; ++y) {
        std::int64_t lo = 0, hi = w.box.w - 1;
        const int at_row[3] = {w0_at + w.bias0, w1_at + w.bias1, w2_at + w.bias2};
        const int steps[3] = {w.d2d1_y, w.d0d2_y, w.d1d0_y};
        for (int e = 0; e < 3; ++e) {
            if (steps[e] > 0)
                lo = std::max(lo, -floor_div(at_row[e], steps[e]));
            else if (steps[e] < 0)
                hi = std::min(hi, floor_div(at_row[e], -steps[e]));
            else if (at_row[e] < 0)
                hi = -1;
        }
        w0_at += w.d1d2_x;
        w1_at += w.d2d0_x;
        w2_at += w.d0d1_x;
        if (lo > hi) continue;
        span(y, static_cast<int>(lo), static_cast<int>(hi),
             at_row[0] - w.bias0 + static_cast<int>(lo) * w.d2d1_y,
             at_row[1] - w.bias1 + static_cast<int>(lo) * w.d0d2_y);
    }
}

#ifdef PELLAVO_AVX2
// Eight pixels a step from pixel x of a row: lane k starts k pixels on and all eight step eight
// pixels at a time (at most one carry past the area, as with four), the texels gathered.
// `at`, `ur`, `vr` come in at x and go out at the first pixel not done; returns that pixel.
struct RowState {
    std::ptrdiff_t at, at_step, pitch;
    std::int64_t ur, vr, udr, vdr, area;
};
template <typename Eight>
PELLAVO_TARGET_AVX2 int eight_wide(const Walk& w, const Uint32* texels, Uint32* out, int x, int hi,
                                   RowState& st, Eight eight) {
    alignas(32) std::int32_t at8[8], ur8[8], vr8[8];
    for (int k = 0; k < 8; ++k) {
        at8[k] = static_cast<std::int32_t>(st.at);
        ur8[k] = static_cast<std::int32_t>(st.ur);
        vr8[k] = static_cast<std::int32_t>(st.vr);
        st.at += st.at_step;
        st.ur += st.udr;
        if (st.ur >= st.area) st.ur -= st.area, ++st.at;
        st.vr += st.vdr;
        if (st.vr >= st.area) st.vr -= st.area, st.at += st.pitch;
    }
    const std::int64_t uq = floor_div(8 * w.step_u, w.area), vq = floor_div(8 * w.step_v, w.area);
    const __m256i ud = _mm256_set1_epi32(static_cast<int>(8 * w.step_u - uq * w.area));
    const __m256i vd = _mm256_set1_epi32(static_cast<int>(8 * w.step_v - vq * w.area));
    const __m256i at_d = _mm256_set1_epi32(static_cast<int>(vq * st.pitch + uq));
    const __m256i whole = _mm256_set1_epi32(w.area), below = _mm256_set1_epi32(w.area - 1);
    const __m256i pitch_v = _mm256_set1_epi32(static_cast<int>(st.pitch));
    __m256i atv = _mm256_load_si256(reinterpret_cast<const __m256i*>(at8));
    __m256i urv = _mm256_load_si256(reinterpret_cast<const __m256i*>(ur8));
    __m256i vrv = _mm256_load_si256(reinterpret_cast<const __m256i*>(vr8));
    for (; x + 7 <= hi; x += 8) {
        eight(_mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), atv, 4), out + x);
        atv = _mm256_add_epi32(atv, at_d);
        urv = _mm256_add_epi32(urv, ud);
        const __m256i uc = _mm256_cmpgt_epi32(urv, below);
        urv = _mm256_sub_epi32(urv, _mm256_and_si256(uc, whole));
        atv = _mm256_sub_epi32(atv, uc);
        vrv = _mm256_add_epi32(vrv, vd);
        const __m256i vc = _mm256_cmpgt_epi32(vrv, below);
        vrv = _mm256_sub_epi32(vrv, _mm256_and_si256(vc, whole));
        atv = _mm256_add_epi32(atv, _mm256_and_si256(vc, pitch_v));
    }
    st.at = _mm_cvtsi128_si32(_mm256_castsi256_si128(atv));
    st.ur = _mm_cvtsi128_si32(_mm256_castsi256_si128(urv));
    st.vr = _mm_cvtsi128_si32(_mm256_castsi256_si128(vrv));
    return x;
}
#endif

// Every pixel of the triangle: `pixel(texel, out)` one at a time, or `four(texels, out)` four
// at a time where given (SSE2). Each case gets its own copy of this loop (`pixel` inlined), so
// the per-pixel work is only its own arithmetic.
template <typename Pixel, typename Four, typename Eight = std::nullptr_t>
void walk_rows(const Walk& w, const Target& t, const Texels& tex, Pixel pixel, [[maybe_unused]] Four four,
               [[maybe_unused]] Eight eight = nullptr) {
    const std::ptrdiff_t pitch = tex.pitch_px;
    for_each_span(w, [&](int y, int lo, int hi, int w0, int w1) {
        Uint32* out = row(t.surface, w.box.y + y) + w.box.x;
        Stepper u, vv;
        u.start(
            static_cast<std::int64_t>(w0) * w.s2s0_x + static_cast<std::int64_t>(w1) * w.s2s1_x + w.s2x_area,
            w.step_u, w.area);
        vv.start(
            static_cast<std::int64_t>(w0) * w.s2s0_y + static_cast<std::int64_t>(w1) * w.s2s1_y + w.s2y_area,
            w.step_v, w.area);
        // The texel's offset, carried along with both quotients (inside, the numerators are
        // not negative: the floor is the truncation). The carries are masks, not branches:
        // along a turned card they come at no pattern the processor could guess.
        std::ptrdiff_t at = static_cast<std::ptrdiff_t>(vv.q) * pitch + static_cast<std::ptrdiff_t>(u.q);
        const std::ptrdiff_t at_step =
            static_cast<std::ptrdiff_t>(vv.dq) * pitch + static_cast<std::ptrdiff_t>(u.dq);
        std::int64_t ur = u.r, vr = vv.r;
        const std::int64_t udr = u.dr, vdr = vv.dr, full = w.area;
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
        int x = lo;
#ifdef PELLAVO_AVX2
        if constexpr (!std::is_same_v<Eight, std::nullptr_t>) {
            if (w.narrow && hi - lo + 1 >= 16 && detail::have_avx2()) {
                RowState st{at, at_step, pitch, ur, vr, udr, vdr, full};
                x = eight_wide(w, tex.pixels, out, x, hi, st, eight);
                at = st.at;
                ur = st.ur;
                vr = st.vr;
            }
        }
#endif
#ifdef __SSE2__
        if constexpr (!std::is_same_v<Four, std::nullptr_t>) {
            if (w.narrow && hi - lo + 1 >= 8) {
                // Lane k starts k pixels on; all four then step four pixels at a time (the
                // numerator grows by four steps, at most one carry past the area).
                alignas(16) std::int32_t at4[4], ur4[4], vr4[4];
                for (int k = 0; k < 4; ++k) {
                    at4[k] = static_cast<std::int32_t>(at);
                    ur4[k] = static_cast<std::int32_t>(ur);
                    vr4[k] = static_cast<std::int32_t>(vr);
                    step();
                }
                const std::int64_t uq4 = floor_div(4 * w.step_u, w.area),
                                   vq4 = floor_div(4 * w.step_v, w.area);
                const __m128i ud = _mm_set1_epi32(static_cast<int>(4 * w.step_u - uq4 * w.area));
                const __m128i vd = _mm_set1_epi32(static_cast<int>(4 * w.step_v - vq4 * w.area));
                const __m128i at_d = _mm_set1_epi32(static_cast<int>(vq4 * pitch + uq4));
                const __m128i whole = _mm_set1_epi32(w.area), below = _mm_set1_epi32(w.area - 1);
                const __m128i pitch_v = _mm_set1_epi32(static_cast<int>(pitch));
                __m128i atv = _mm_load_si128(reinterpret_cast<const __m128i*>(at4));
                __m128i urv = _mm_load_si128(reinterpret_cast<const __m128i*>(ur4));
                __m128i vrv = _mm_load_si128(reinterpret_cast<const __m128i*>(vr4));
                for (; x + 3 <= hi; x += 4) {
                    _mm_store_si128(reinterpret_cast<__m128i*>(at4), atv);
                    four(_mm_setr_epi32(
                             static_cast<int>(tex.pixels[at4[0]]), static_cast<int>(tex.pixels[at4[1]]),
                             static_cast<int>(tex.pixels[at4[2]]), static_cast<int>(tex.pixels[at4[3]])),
                         out + x);
                    atv = _mm_add_epi32(atv, at_d);
                    urv = _mm_add_epi32(urv, ud);
                    const __m128i uc = _mm_cmpgt_epi32(urv, below);
                    urv = _mm_sub_epi32(urv, _mm_and_si128(uc, whole));
                    atv = _mm_sub_epi32(atv, uc);
                    vrv = _mm_add_epi32(vrv, vd);
                    const __m128i vc = _mm_cmpgt_epi32(vrv, below);
                    vrv = _mm_sub_epi32(vrv, _mm_and_si128(vc, whole));
                    atv = _mm_add_epi32(atv, _mm_and_si128(vc, pitch_v));
                }
                at = _mm_cvtsi128_si32(atv);
                ur = _mm_cvtsi128_si32(urv);
                vr = _mm_cvtsi128_si32(vrv);
            }
        }
#endif
        for (; x <= hi; ++x) {
            pixel(tex.pixels[at], out[x]);
            step();
        }
    });
}

// Unmodulated blending of the format images load in (red in the low byte): an opaque texel
// replaces, a clear one keeps what is there.
struct BlendSwapped {
    Uint32 opaque_bits;  // the window's alpha, where it has one
    Uint32 keep_mask;
    bool alpha_dst;
    void operator()(Uint32 sp, Uint32& o) const {
        const Uint32 a = sp >> 24;
        if (a == 255) {
            o = opaque_bits | (sp & 0xFF) << 16 | (sp & 0xFF00) | ((sp >> 16) & 0xFF);
        } else if (a == 0) {
            o &= keep_mask;
        } else {
            const unsigned sr = (sp & 0xFF) * a / 255, sg = ((sp >> 8) & 0xFF) * a / 255,
                           sb = ((sp >> 16) & 0xFF) * a / 255;
            const unsigned k = 255 - a;
            const unsigned dr = sr + k * ((o >> 16) & 0xFF) / 255, dg = sg + k * ((o >> 8) & 0xFF) / 255,
                           db = sb + k * (o & 0xFF) / 255;
            o = (alpha_dst ? (a + k * (o >> 24) / 255) << 24 : 0u) | dr << 16 | dg << 8 | db;
        }
    }
};

// Any readable format, copied or blended, with the vertices' colour modulating.
struct BlendAny {
    Channels ch;
    SDL_Color color;
    bool modulate_color, modulate_alpha, blending, plain_blend, alpha_dst;
    Uint32 opaque_bits, keep_mask;
    void operator()(Uint32 sp, Uint32& o) const {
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
            dr = sr;
            dg = sg;
            db = sb;
            da = sa;
        }
        o = (alpha_dst ? da << 24 : 0u) | dr << 16 | dg << 8 | db;
    }
};

}  // namespace

bool blit_triangle(const Target& t, const Texels& tex, SDL_BlendMode blend, const TriangleVertex& va,
                   const TriangleVertex& vb, const TriangleVertex& vc, SDL_Color color) {
    if (!drawable(t.surface) || !tex.pixels || !readable_format(tex.format)) return false;
    if (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND) return false;
    const TriangleVertex* v[3] = {&va, &vb, &vc};
    Walk w;
    if (!set_up(t, tex, v, w)) return true;

    const bool alpha_dst = has_alpha(t.surface);
    const bool modulate_color = color.r != 255 || color.g != 255 || color.b != 255;
    const bool modulate_alpha = color.a != 255;
    const bool blending = blend == SDL_BLENDMODE_BLEND;
    // SDL copies texels as they are only between equal formats.
    const bool plain_copy =
        !blending && !modulate_color && !modulate_alpha && tex.format == t.surface->format->format;
    const bool plain_blend = blending && !modulate_color && !modulate_alpha;
    const Uint32 opaque_bits = alpha_dst ? 0xFF000000u : 0u;
    const Uint32 keep_mask = alpha_dst ? 0xFFFFFFFFu : 0x00FFFFFFu;
    if (tex.opaque && color.r == 0 && color.g == 0 && color.b == 0 && !modulate_alpha) {
        // Opaque art modulated to black (a circle mask's outside): every pixel comes out the same,
        // so no texel is looked up; each row's run is filled.
        for_each_span(w, [&](int y, int lo, int hi, int, int) {
            std::fill_n(row(t.surface, w.box.y + y) + w.box.x + lo, hi - lo + 1, opaque_bits);
        });
    } else if (plain_copy) {
        walk_rows(
            w, t, tex, [](Uint32 sp, Uint32& o) { o = sp; }, nullptr);
    } else if (plain_blend && tex.format == SDL_PIXELFORMAT_ABGR8888) {
        const BlendSwapped pixel{opaque_bits, keep_mask, alpha_dst};
#ifdef __SSE2__
        // Most of a face: four opaque texels copied, or four clear ones leaving the pixels.
        // Otherwise (the edges of a card, a logo's letters) each texel over its pixel in 16-bit
        // lanes: unmodulated, SDL's blend is the modulated one in white.
        const __m128i ff = _mm_set1_epi32(0xFF), green = _mm_set1_epi32(0xFF00);
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(opaque_bits));
        const __m128i keep = _mm_set1_epi32(static_cast<int>(keep_mask));
        const __m128i white = _mm_set1_epi16(255), zero = _mm_setzero_si128();
        auto four = [&](__m128i sv, Uint32* o) {
            const __m128i a = _mm_srli_epi32(sv, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, ff)) == 0xFFFF) {
                const __m128i swapped = _mm_or_si128(
                    _mm_or_si128(_mm_slli_epi32(_mm_and_si128(sv, ff), 16), _mm_and_si128(sv, green)),
                    _mm_and_si128(_mm_srli_epi32(sv, 16), ff));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(opaque, swapped));
                return;
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_and_si128(dv, keep));
                return;
            }
            const __m128i lo = detail::modulate_over(detail::swap_red_blue(_mm_unpacklo_epi8(sv, zero)),
                                                     _mm_unpacklo_epi8(dv, zero), white);
            const __m128i hi = detail::modulate_over(detail::swap_red_blue(_mm_unpackhi_epi8(sv, zero)),
                                                     _mm_unpackhi_epi8(dv, zero), white);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
        };
#ifdef PELLAVO_AVX2
        const Uint32 ob = opaque_bits, km = keep_mask;
        auto eight = [ob, km](__m256i sv, Uint32* o) PELLAVO_TARGET_AVX2 {
            const __m256i ff = _mm256_set1_epi32(0xFF), zero = _mm256_setzero_si256();
            const __m256i a = _mm256_srli_epi32(sv, 24);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, ff)) == -1) {
                const __m256i swapped =
                    _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(sv, ff), 16),
                                                    _mm256_and_si256(sv, _mm256_set1_epi32(0xFF00))),
                                    _mm256_and_si256(_mm256_srli_epi32(sv, 16), ff));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                                    _mm256_or_si256(_mm256_set1_epi32(static_cast<int>(ob)), swapped));
                return;
            }
            const __m256i keep = _mm256_set1_epi32(static_cast<int>(km));
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o));
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_and_si256(dv, keep));
                return;
            }
            const __m256i white = _mm256_set1_epi16(255);
            const __m256i lo =
                detail::modulate_over_8(detail::swap_red_blue_8(_mm256_unpacklo_epi8(sv, zero)),
                                        _mm256_unpacklo_epi8(dv, zero), white);
            const __m256i hi =
                detail::modulate_over_8(detail::swap_red_blue_8(_mm256_unpackhi_epi8(sv, zero)),
                                        _mm256_unpackhi_epi8(dv, zero), white);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                                _mm256_and_si256(_mm256_packus_epi16(lo, hi), keep));
        };
        walk_rows(w, t, tex, pixel, four, eight);
#else
        walk_rows(w, t, tex, pixel, four);
#endif
#else
        walk_rows(w, t, tex, pixel, nullptr);
#endif
    } else {
        const BlendAny pixel{Channels::of(tex.format),
                             color,
                             modulate_color,
                             modulate_alpha,
                             blending,
                             plain_blend,
                             alpha_dst,
                             opaque_bits,
                             keep_mask};
#ifdef __SSE2__
        // Tinted or fading art blended (a shadow, a logo fading in): SDL's modulated blend four
        // pixels at a time, the same arithmetic as soft::blend_modulated.
        const bool four_ok =
            blending && (modulate_color || modulate_alpha) &&
            (tex.format == SDL_PIXELFORMAT_ABGR8888 || tex.format == SDL_PIXELFORMAT_ARGB8888);
        if (four_ok) {
            const bool swapped = tex.format == SDL_PIXELFORMAT_ABGR8888;
            const __m128i mv =
                _mm_setr_epi16(color.b, color.g, color.r, color.a, color.b, color.g, color.r, color.a);
            const __m128i zero = _mm_setzero_si128();
            const __m128i keep = _mm_set1_epi32(static_cast<int>(keep_mask));
            auto two = [&](__m128i s, __m128i d) {
                return detail::modulate_over(swapped ? detail::swap_red_blue(s) : s, d, mv);
            };
            auto four = [&](__m128i sv, Uint32* o) {
                const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
                const __m128i lo = two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
                const __m128i hi = two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                                 _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
            };
#ifdef PELLAVO_AVX2
            const SDL_Color col = color;
            const Uint32 km = keep_mask;
            auto eight = [col, km, swapped](__m256i sv, Uint32* o) PELLAVO_TARGET_AVX2 {
                const __m256i zero = _mm256_setzero_si256();
                const __m256i mv8 = _mm256_setr_epi16(col.b, col.g, col.r, col.a, col.b, col.g, col.r, col.a,
                                                      col.b, col.g, col.r, col.a, col.b, col.g, col.r, col.a);
                const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o));
                __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
                if (swapped) {
                    slo = detail::swap_red_blue_8(slo);
                    shi = detail::swap_red_blue_8(shi);
                }
                const __m256i lo = detail::modulate_over_8(slo, _mm256_unpacklo_epi8(dv, zero), mv8);
                const __m256i hi = detail::modulate_over_8(shi, _mm256_unpackhi_epi8(dv, zero), mv8);
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(o),
                    _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(static_cast<int>(km))));
            };
            walk_rows(w, t, tex, pixel, four, eight);
#else
            walk_rows(w, t, tex, pixel, four);
#endif
            return true;
        }
#endif
        walk_rows(w, t, tex, pixel, nullptr);
    }
    return true;
}

}  // namespace pellavo::sdl::soft
