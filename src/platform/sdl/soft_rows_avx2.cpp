// The row loops of the big blits (a backdrop, a table fading, a dialog's pieces) eight pixels at
// a time where the processor has AVX2: the same arithmetic as their four-pixel forms in
// soft_blit.cpp, lane for lane, so the same bytes. Each does what whole groups of eight it can
// and says how many pixels it did; the caller goes on from there.
#include "platform/sdl/soft_rows.hpp"

#ifdef PELLAVO_AVX2

namespace pellavo::sdl::soft::detail {

namespace {

// Works on bytes widened to 16-bit lanes, with keep at most 255. The largest sum, 65025 + 1 + 254,
// still fits a lane, and the shift then gives the truncated quotient by 255: v 200 and keep 128
// make 25600, then 25701 >> 8 = 100.
PELLAVO_TARGET_AVX2 inline __m256i over_lanes_8(__m256i v, __m256i keep, __m256i add) {
    const __m256i k = _mm256_mullo_epi16(v, keep);
    const __m256i q = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(k, _mm256_set1_epi16(1)), _mm256_srli_epi16(k, 8)), 8);
    return _mm256_add_epi16(q, add);
}

}  // namespace

// Must be true before a row function here is called, since those are built with AVX2 instructions.
// The processor is asked once and the answer kept.
bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

PELLAVO_TARGET_AVX2 int over_row_8(Uint32* p, int n, unsigned keep, unsigned sr, unsigned sg, unsigned sb,
                                   unsigned sa, Uint32 mask) {
    const __m256i kv = _mm256_set1_epi16(static_cast<short>(keep));
    const auto b = static_cast<short>(sb), g = static_cast<short>(sg), r = static_cast<short>(sr),
               a = static_cast<short>(sa);
    // Lane order follows a pixel's bytes in memory: blue, green, red, alpha.
    const __m256i add = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    const __m256i m = _mm256_set1_epi32(static_cast<int>(mask));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    // With n = 19 this does 16 pixels and returns 16; below 8 it touches nothing and returns 0.
    for (; x + 8 <= n; x += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
        // Unpacking works within each 128-bit half, so lo holds pixels 0, 1, 4, 5 and hi holds 2,
        // 3, 6, 7. The pack below works by halves too and puts them back in order.
        const __m256i lo = over_lanes_8(_mm256_unpacklo_epi8(d, zero), kv, add);
        const __m256i hi = over_lanes_8(_mm256_unpackhi_epi8(d, zero), kv, add);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x),
                            _mm256_and_si256(_mm256_packus_epi16(lo, hi), m));
    }
    return x;
}

PELLAVO_TARGET_AVX2 int modulated_row_8(const Uint32* s, Uint32* d, int n, SDL_Color mod, bool swapped,
                                        Uint32 opaque, Uint32 keep_mask) {
    const __m256i mv = _mm256_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a, mod.b, mod.g,
                                         mod.r, mod.a, mod.b, mod.g, mod.r, mod.a);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(keep_mask));
    const __m256i op = _mm256_set1_epi32(static_cast<int>(opaque));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        // With 0xFF000000 in `opaque` each texel counts as alpha 255 whatever its top byte holds;
        // with 0 its own alpha stands.
        const __m256i sv = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)), op);
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        // Has to come before the modulation, because mv is laid out blue, green, red, alpha.
        if (swapped) {
            slo = swap_red_blue_8(slo);
            shi = swap_red_blue_8(shi);
        }
        const __m256i lo = modulate_over_8(slo, _mm256_unpacklo_epi8(dv, zero), mv);
        const __m256i hi = modulate_over_8(shi, _mm256_unpackhi_epi8(dv, zero), mv);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                            _mm256_and_si256(_mm256_packus_epi16(lo, hi), keep));
    }
    return x;
}

PELLAVO_TARGET_AVX2 int swapped_row_8(const Uint32* src, Uint32* dst, int n) {
    const __m256i rb = _mm256_set1_epi32(0xff00ff), g = _mm256_set1_epi32(0xff00),
                  ff = _mm256_set1_epi32(0xFF);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        __m256i s1 = _mm256_and_si256(s, rb);
        // 0x00BB00RR becomes 0x00RR00BB.
        s1 = _mm256_or_si256(_mm256_srli_epi32(s1, 16), _mm256_slli_epi32(s1, 16));
        const __m256i sg = _mm256_and_si256(s, g);
        const __m256i full = _mm256_or_si256(opaque, _mm256_or_si256(sg, s1));
        const __m256i is_full = _mm256_cmpeq_epi32(alpha, ff);
        // Eight opaque texels need no blend, so the destination isn't read.
        if (_mm256_movemask_epi8(is_full) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), full);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
        const __m256i d1 = _mm256_and_si256(d, rb), dg = _mm256_and_si256(d, g);
        // Red and blue share one 32-bit multiply. A negative difference wraps, and the mask drops
        // the stray upper bits and fractions: 100 over 200 at alpha 128 gives 200 - 50 = 150.
        const __m256i r1 = _mm256_and_si256(
            _mm256_add_epi32(d1, _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(s1, d1), alpha), 8)),
            rb);
        const __m256i r2 = _mm256_and_si256(
            _mm256_add_epi32(dg, _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(sg, dg), alpha), 8)),
            g);
        // The xor is 255 - alpha. Alpha 128 over 255 gives 128 + (255 * 127 >> 8) = 254.
        const __m256i ra = _mm256_add_epi32(
            alpha,
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(d, 24), _mm256_xor_si256(alpha, ff)), 8));
        const __m256i mixed = _mm256_or_si256(_mm256_or_si256(r1, r2), _mm256_slli_epi32(ra, 24));
        // The >> 8 falls short at both ends, so those lanes are replaced: at alpha 255, 255 over 0
        // would give 254, and at alpha 0 a destination alpha of 255 would drop to 254.
        __m256i out = _mm256_blendv_epi8(mixed, full, is_full);
        out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(alpha, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), out);
    }
    return x;
}

}  // namespace pellavo::sdl::soft::detail

#endif
