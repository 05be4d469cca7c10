#pragma once
// Small pieces shared by the software blits (soft_blit.cpp, soft_triangle.cpp): not an interface.
#include <SDL.h>

#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// Eight-pixel forms, built for AVX2 and run only where the processor has it (soft_rows.hpp).
#define PELLAVO_AVX2 1
#define PELLAVO_TARGET_AVX2 __attribute__((target("avx2")))
#endif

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

#ifdef __SSE2__
// x * y / 255 for 16-bit lanes holding bytes: (t + 1 + (t >> 8)) >> 8 is t / 255 up to 255 * 255.
inline __m128i mul255(__m128i x, __m128i y) {
    const __m128i t = _mm_mullo_epi16(x, y);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}

// Two texels `s` times the colour `mod`, premultiplied by their alpha, over two pixels `d`: SDL's
// modulated blend, each a byte in a 16-bit lane in the window's order (blue, green, red, alpha).
// (x * 255 / 255 is x, so an opaque texel comes out as SDL leaves it unpremultiplied.)
inline __m128i modulate_over(__m128i s, __m128i d, __m128i mod) {
    const __m128i colour_lanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    s = mul255(s, mod);
    const __m128i a =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    s = _mm_or_si128(_mm_and_si128(colour_lanes, mul255(s, a)), _mm_andnot_si128(colour_lanes, s));
    return _mm_add_epi16(s, mul255(_mm_sub_epi16(_mm_set1_epi16(255), a), d));
}

// Red and blue of two texels swapped (an ABGR texel into the window's order).
inline __m128i swap_red_blue(__m128i s) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
}
#endif

#ifdef PELLAVO_AVX2
// The eight-pixel forms of the three above, lane for lane.
PELLAVO_TARGET_AVX2 inline __m256i mul255_8(__m256i x, __m256i y) {
    const __m256i t = _mm256_mullo_epi16(x, y);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(1)), _mm256_srli_epi16(t, 8)), 8);
}

PELLAVO_TARGET_AVX2 inline __m256i modulate_over_8(__m256i s, __m256i d, __m256i mod) {
    const __m256i colour_lanes =
        _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0);
    s = mul255_8(s, mod);
    const __m256i a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    s = _mm256_or_si256(_mm256_and_si256(colour_lanes, mul255_8(s, a)), _mm256_andnot_si256(colour_lanes, s));
    return _mm256_add_epi16(s, mul255_8(_mm256_sub_epi16(_mm256_set1_epi16(255), a), d));
}

PELLAVO_TARGET_AVX2 inline __m256i swap_red_blue_8(__m256i s) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)),
                                  _MM_SHUFFLE(3, 0, 1, 2));
}

#endif

}  // namespace pellavo::sdl::soft::detail
