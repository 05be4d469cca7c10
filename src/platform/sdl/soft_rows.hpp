#pragma once
// Eight pixels at a time for the row loops of soft_blit.cpp, where the processor has AVX2
// (soft_rows_avx2.cpp): not an interface. Each returns how many pixels it did (whole groups of
// eight); the caller does the rest its own way.
#include <SDL.h>

#include "platform/sdl/soft_pixels.hpp"

namespace pellavo::sdl::soft::detail {

#ifdef PELLAVO_AVX2
bool have_avx2();
// blend_over's lanes: each byte d becomes add + keep * d / 255, then `mask`.
int over_row_8(Uint32* p, int n, unsigned keep, unsigned sr, unsigned sg, unsigned sb, unsigned sa,
               Uint32 mask);
// blend_modulated's: `s` times `mod`, premultiplied, over `d`.
int modulated_row_8(const Uint32* s, Uint32* d, int n, SDL_Color mod, bool swapped, Uint32 opaque,
                    Uint32 keep_mask);
// blend_copy's: SDL's blend of swapped red and blue, its >> 8 for / 255.
int swapped_row_8(const Uint32* src, Uint32* dst, int n);
#else
inline bool have_avx2() { return false; }
#endif

}  // namespace pellavo::sdl::soft::detail
