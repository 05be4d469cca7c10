// The drawer's own software blits against SDL's software renderer: random triangles, colours,
// blend modes and clips on both window pixel formats must come out byte for byte the same.
#include "platform/sdl/soft_blit.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

using namespace pellavo::sdl;

namespace {

// Two surfaces that start with the same noise: the code under test draws on one, SDL's software
// renderer on the other, and same() compares them. Noise rather than a flat colour makes a blend
// that reads the wrong destination pixel show up.
struct Canvas {
    SDL_Surface* mine = nullptr;
    SDL_Surface* theirs = nullptr;
    SDL_Renderer* r = nullptr;
    Canvas(Uint32 format, std::mt19937& rng) {
        mine = SDL_CreateRGBSurfaceWithFormat(0, 240, 180, 32, format);
        theirs = SDL_CreateRGBSurfaceWithFormat(0, 240, 180, 32, format);
        for (int i = 0; i < mine->h * mine->pitch / 4; ++i) {
            Uint32 v = static_cast<Uint32>(rng());
            // The top byte of RGB888 holds no colour. It starts at zero on both surfaces, but
            // same() compares it too, so a blit must leave in it what SDL leaves.
            if (format == SDL_PIXELFORMAT_RGB888) v &= 0xFFFFFF;
            static_cast<Uint32*>(mine->pixels)[i] = static_cast<Uint32*>(theirs->pixels)[i] = v;
        }
        // The renderer draws straight into the pixels of this surface and does not own it, so the
        // destructor destroys the renderer first and frees the surface after.
        r = SDL_CreateSoftwareRenderer(theirs);
    }
    ~Canvas() {
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(mine);
        SDL_FreeSurface(theirs);
    }
    bool same() const {
        // The whole buffer is compared, not just the drawn area, so a pixel written outside the
        // shape or the clip fails the test as well.
        return std::memcmp(mine->pixels, theirs->pixels, static_cast<size_t>(mine->h) * mine->pitch) == 0;
    }
};

// A texture with transparent, half-transparent and opaque texels, as card art has.
SDL_Texture* texture(SDL_Renderer* r, Uint32 format, int w, int h, std::mt19937& rng,
                     std::vector<Uint32>& texels) {
    // The texels are handed back through the last parameter because the soft blits read them from
    // plain memory, while SDL reads its own copy in the texture. Whoever changes one must update
    // the other.
    SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    texels.resize(static_cast<size_t>(w) * h);
    // Runs of one alpha too: a face is mostly opaque, its corners clear.
    Uint32 a = 255;
    for (std::size_t i = 0; i < texels.size(); ++i) {
        // A new alpha is picked for about one texel in eight and otherwise carried on, also across
        // row ends, so runs are about eight texels long on average.
        if (rng() % 8 == 0)
            a = std::array<Uint32, 4>{0, 128, 255, static_cast<Uint32>(rng() & 0xFF)}[rng() % 4];
        // The top byte is the alpha in ARGB8888 and ABGR8888. In RGBA8888 the alpha is the lowest
        // byte, so there it is plain noise without runs, and in RGB888 the top byte is unused.
        texels[i] = (a << 24) | (static_cast<Uint32>(rng()) & 0xFFFFFF);
    }
    SDL_UpdateTexture(t, nullptr, texels.data(), w * 4);
    return t;
}

// A third of the colours are opaque white, which changes no texel. In the others each channel has
// a one in three chance of being forced to 255, so mixes of full and partial channels come up
// often.
SDL_Color random_color(std::mt19937& rng) {
    if (rng() % 3 == 0) return {255, 255, 255, 255};
    auto c = [&] { return static_cast<Uint8>(rng() % 3 == 0 ? 255 : rng() & 0xFF); };
    return {c(), c(), c(), c()};
}

}  // namespace

// The seed is fixed, so a failing round comes back on the next run with the same standard library.
// All rounds share one generator: drawing one more or one fewer number anywhere changes each case
// after it.
TEST(SoftBlit, TrianglesMatchTheSoftwareRenderer) {
    std::mt19937 rng(12345);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (int round = 0; round < 400; ++round) {
            Canvas cv(format, rng);
            std::vector<Uint32> texels;
            const int tw = 8 + static_cast<int>(rng() % 120), th = 8 + static_cast<int>(rng() % 120);
            const Uint32 tf =
                std::array<Uint32, 4>{SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                                      SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGBA8888}[rng() % 4];
            SDL_Texture* t = texture(cv.r, tf, tw, th, rng, texels);
            const SDL_BlendMode blend = rng() % 4 == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            SDL_SetTextureBlendMode(t, blend);
            SDL_Color c = random_color(rng);
            // Now and then opaque art modulated to black, as a circle mask draws it.
            const bool opaque = rng() % 4 == 0;
            // Setting the alpha bits makes each texel opaque whatever the format: for RGBA8888 the
            // mask is 0x000000FF, for RGB888 it is zero and the texels stay as they are. The
            // texture is uploaded again so that SDL draws the same texels, and the flag passed to
            // blit_triangle below is then true of them.
            if (opaque) {
                int bpp = 0;
                Uint32 rm = 0, gm = 0, bm = 0, am = 0;
                SDL_PixelFormatEnumToMasks(tf, &bpp, &rm, &gm, &bm, &am);
                for (Uint32& texel : texels) texel |= am;
                SDL_UpdateTexture(t, nullptr, texels.data(), tw * 4);
                if (rng() % 2) c = {0, 0, 0, 255};
            }
            // Off the canvas and inside it, any winding, now and then a clip.
            std::uniform_real_distribution<float> px(-60, 300), uv(0, 1);
            soft::TriangleVertex v[3];
            SDL_Vertex sv[3];
            for (int i = 0; i < 3; ++i) {
                // Positions run from -60 to 300 across and -45 to 225 down, around a canvas of 240
                // by 180, so triangles may be cut by any edge or miss it altogether.
                v[i] = {px(rng), px(rng) * 0.75f, uv(rng), uv(rng)};
                // The distribution covers 0 up to but not including 1, so the far edge of the
                // texture, where a lookup could step past the last texel of a row, is forced now
                // and then.
                if (rng() % 5 == 0) v[i].u = 1;
                // All three corners get one colour, since blit_triangle takes a single colour for
                // the whole triangle.
                sv[i] = SDL_Vertex{{v[i].x, v[i].y}, c, {v[i].u, v[i].v}};
            }
            soft::Target target{cv.mine, {0, 0, 240, 180}};
            if (rng() % 3 == 0) {
                SDL_Rect clip{static_cast<int>(rng() % 120), static_cast<int>(rng() % 90),
                              20 + static_cast<int>(rng() % 150), 20 + static_cast<int>(rng() % 100)};
                SDL_RenderSetClipRect(cv.r, &clip);
                // SDL is given the raw clip, which may reach past the canvas: x 119 with width 169
                // ends at 288. The target's clip is cut to the surface, here to 240. The two
                // always overlap, as the clip starts at 119, 89 at the latest and is at least 20
                // by 20.
                SDL_IntersectRect(&clip, &target.clip, &target.clip);
            }
            SDL_RenderGeometry(cv.r, t, sv, 3, nullptr, 0);
            // The renderer may queue its commands, so without the flush the surface could still
            // lack the triangle when it is compared.
            SDL_RenderFlush(cv.r);
            // The result says whether the blit took the case at all. A refusal fails here, apart
            // from a wrong pixel, which fails in same() below.
            ASSERT_TRUE(soft::blit_triangle(target, {texels.data(), tw, tw, th, tf, opaque}, blend, v[0],
                                            v[1], v[2], c));
            SDL_DestroyTexture(t);
            ASSERT_TRUE(cv.same()) << "format " << SDL_GetPixelFormatName(format) << ", round " << round;
        }
    }
}

// blend_uniform is given one texel colour and a rectangle instead of an image, so SDL's copy of a
// texture filled with that colour is the reference.
TEST(SoftBlit, OneColourCopiesMatchTheSoftwareRenderer) {
    std::mt19937 rng(777);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (int round = 0; round < 200; ++round) {
            Canvas cv(format, rng);
            const int w = 1 + static_cast<int>(rng() % 200), h = 1 + static_cast<int>(rng() % 150);
            const Uint32 texel = static_cast<Uint32>(rng());
            const Uint32 tf = std::array<Uint32, 3>{SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                                                    SDL_PIXELFORMAT_RGB888}[rng() % 3];
            const bool alpha = tf != SDL_PIXELFORMAT_RGB888;
            std::vector<Uint32> texels(static_cast<size_t>(w) * h, texel);
            SDL_Color c = random_color(rng);
            // Keeps the colour away from the cases blend_uniform turns down, which the test
            // LeavesOtherCasesToSdl pins. For an RGB888 texture, {255, 255, 255, 100} becomes {0,
            // 255, 255, 100}; with an alpha format it would pass unchanged.
            if (c.r == 255 && c.g == 255 && c.b == 255 && (c.a == 255 || !alpha)) c.r = 0;
            // Modulated to black, an opaque image of many colours blends as one colour.
            const bool black = !alpha && rng() % 2;
            if (black) {
                // Each channel is multiplied by zero, so the random texels still come out as one
                // black. The texel colour handed to blend_uniform no longer matches them, and need
                // not, because the same zero wipes it out.
                for (auto& v : texels) v = static_cast<Uint32>(rng());
                c.r = c.g = c.b = 0;
            }
            SDL_Texture* t = SDL_CreateTexture(cv.r, tf, SDL_TEXTUREACCESS_STATIC, w, h);
            SDL_UpdateTexture(t, nullptr, texels.data(), w * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
            // The rectangle has the texture's own size, so nothing is scaled. It may hang over any
            // edge, and a small one may lie wholly outside the canvas or the clip, where the blit
            // must still return true and change nothing.
            const SDL_Rect at{static_cast<int>(rng() % 300) - 60, static_cast<int>(rng() % 220) - 40, w, h};
            soft::Target target{cv.mine, {0, 0, 240, 180}};
            if (rng() % 2 == 0) {
                SDL_Rect clip{static_cast<int>(rng() % 120), static_cast<int>(rng() % 90),
                              20 + static_cast<int>(rng() % 150), 20 + static_cast<int>(rng() % 100)};
                SDL_RenderSetClipRect(cv.r, &clip);
                SDL_IntersectRect(&clip, &target.clip, &target.clip);
            }
            SDL_RenderCopy(cv.r, t, nullptr, &at);
            SDL_RenderFlush(cv.r);
            SDL_PixelFormat* pf = SDL_AllocFormat(tf);
            SDL_Color tc;
            // Splits the packed texel by its format, as blend_uniform takes separate channels. For
            // RGB888, SDL reports alpha 255.
            SDL_GetRGBA(texel, pf, &tc.r, &tc.g, &tc.b, &tc.a);
            SDL_FreeFormat(pf);
            ASSERT_TRUE(soft::blend_uniform(target, at, tc, alpha, c));
            SDL_DestroyTexture(t);
            ASSERT_TRUE(cv.same()) << "format " << SDL_GetPixelFormatName(format) << ", round " << round;
        }
    }
}

// False means that the blit declines and the caller has to draw with SDL. These refusals are as
// much a part of the contract as the matches: accepting a case whose rounding differs would change
// pixels.
TEST(SoftBlit, LeavesOtherCasesToSdl) {
    std::mt19937 rng(1);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    // ABGR8888 is neither of the two target formats the other tests draw on. The colours are ones
    // that a supported target would accept, so the format alone decides.
    soft::Target other{s, {0, 0, 8, 8}};
    EXPECT_FALSE(soft::blend_uniform(other, {0, 0, 4, 4}, {255, 255, 255, 255}, true, {0, 0, 0, 100}));
    SDL_FreeSurface(s);
    Canvas cv(SDL_PIXELFORMAT_RGB888, rng);
    soft::Target target{cv.mine, {0, 0, 240, 180}};
    // White and opaque SDL blits with another blitter; additive blending is not done here.
    EXPECT_FALSE(soft::blend_uniform(target, {0, 0, 4, 4}, {255, 255, 255, 128}, true, {255, 255, 255, 255}));
    // An opaque texel with white modulation and alpha 100 is only faded, the case the one-colour
    // test steers round by setting red to 0.
    EXPECT_FALSE(soft::blend_uniform(target, {0, 0, 4, 4}, {9, 9, 9, 255}, false, {255, 255, 255, 100}));
    Uint32 texel = 0xFFFFFFFF;
    EXPECT_FALSE(soft::blit_triangle(target, {&texel, 1, 1, 1, SDL_PIXELFORMAT_ARGB8888}, SDL_BLENDMODE_ADD,
                                     {0, 0}, {9, 0}, {0, 9}, {255, 255, 255, 255}));
    // Opaque art only faded: SDL's surface-alpha blitter rounds its own way.
    EXPECT_FALSE(soft::blend_modulated(target, {0, 0, 1, 1}, {&texel, 1, 1, 1, SDL_PIXELFORMAT_RGB888},
                                       {255, 255, 255, 100}));
}

// No colour or alpha modulation is set on the texture, so the texels' own alpha alone decides the
// blend. The runs of clear and opaque texels matter here: a blit that treats such stretches apart
// from mixed ones has to switch between them correctly, also where the clip cuts a run.
TEST(SoftBlit, BlendedCopiesMatchTheSoftwareRenderer) {
    std::mt19937 rng(4242);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (int round = 0; round < 200; ++round) {
            Canvas cv(format, rng);
            std::vector<Uint32> texels;
            const int w = 1 + static_cast<int>(rng() % 200), h = 1 + static_cast<int>(rng() % 150);
            SDL_Texture* t = texture(cv.r, SDL_PIXELFORMAT_ABGR8888, w, h, rng, texels);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            const SDL_Rect at{static_cast<int>(rng() % 300) - 60, static_cast<int>(rng() % 220) - 40, w, h};
            soft::Target target{cv.mine, {0, 0, 240, 180}};
            if (rng() % 2 == 0) {
                SDL_Rect clip{static_cast<int>(rng() % 120), static_cast<int>(rng() % 90),
                              20 + static_cast<int>(rng() % 150), 20 + static_cast<int>(rng() % 100)};
                SDL_RenderSetClipRect(cv.r, &clip);
                SDL_IntersectRect(&clip, &target.clip, &target.clip);
            }
            SDL_RenderCopy(cv.r, t, nullptr, &at);
            SDL_RenderFlush(cv.r);
            ASSERT_TRUE(soft::blend_copy(target, at, {texels.data(), w, w, h, SDL_PIXELFORMAT_ABGR8888}));
            SDL_DestroyTexture(t);
            ASSERT_TRUE(cv.same()) << "format " << SDL_GetPixelFormatName(format) << ", round " << round;
        }
    }
}

// Fills have no texture, but their rectangles have fractional edges. fill_blend gets the same
// floats as SDL and must turn them into the same whole pixels, so this checks the rounding of
// edges as well as the blend.
TEST(SoftBlit, BlendedFillsMatchTheSoftwareRenderer) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-50, 260), size(0, 120);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (int round = 0; round < 300; ++round) {
            Canvas cv(format, rng);
            SDL_Color c = random_color(rng);
            if (rng() % 4 == 0) c.a = 255;  // the mask's opaque black
            // Fractions, and now and then a sliver under a pixel (drawn a pixel wide).
            const SDL_FRect fr{pos(rng), pos(rng) * 0.7f, rng() % 6 == 0 ? 0.3f : size(rng), size(rng)};
            // The rectangle may start as far as 260 across or 182 down, beyond the canvas, and
            // fill_blend must report success for these empty fills too.
            soft::Target target{cv.mine, {0, 0, 240, 180}};
            if (rng() % 2 == 0) {
                SDL_Rect clip{static_cast<int>(rng() % 120), static_cast<int>(rng() % 90),
                              20 + static_cast<int>(rng() % 150), 20 + static_cast<int>(rng() % 100)};
                SDL_RenderSetClipRect(cv.r, &clip);
                SDL_IntersectRect(&clip, &target.clip, &target.clip);
            }
            SDL_SetRenderDrawBlendMode(cv.r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(cv.r, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(cv.r, &fr);
            SDL_RenderFlush(cv.r);
            ASSERT_TRUE(soft::fill_blend(target, fr, c));
            ASSERT_TRUE(cv.same()) << "format " << SDL_GetPixelFormatName(format) << ", round " << round;
        }
    }
}

// Covers copies whose texels are multiplied by a colour and an alpha before blending. Opaque white
// is left out, as it would modulate nothing.
TEST(SoftBlit, ModulatedCopiesMatchTheSoftwareRenderer) {
    std::mt19937 rng(2024);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (int round = 0; round < 300; ++round) {
            Canvas cv(format, rng);
            std::vector<Uint32> texels;
            // Texts (with alpha), and opaque art fading (without: its unused byte is noise).
            const Uint32 tf =
                std::array<Uint32, 4>{SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888}[rng() % 4];
            const int w = 1 + static_cast<int>(rng() % 200), h = 1 + static_cast<int>(rng() % 150);
            SDL_Texture* t = texture(cv.r, tf, w, h, rng, texels);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_Color c = random_color(rng);
            if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) c.a = 200;  // a fading text
            // Runs after the line above, so both may apply: on RGB888, opaque white first becomes
            // {255, 255, 255, 200} and then {255, 8, 255, 200}, while on ABGR8888 it stops at the
            // first step. Without this, white with a lower alpha on a format without alpha would
            // reach blend_modulated, which declines it.
            if (!SDL_ISPIXELFORMAT_ALPHA(tf) && c.r == 255 && c.g == 255 && c.b == 255)
                c.g = 8;  // a table darkened
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
            const SDL_Rect at{static_cast<int>(rng() % 300) - 60, static_cast<int>(rng() % 220) - 40, w, h};
            soft::Target target{cv.mine, {0, 0, 240, 180}};
            if (rng() % 2 == 0) {
                SDL_Rect clip{static_cast<int>(rng() % 120), static_cast<int>(rng() % 90),
                              20 + static_cast<int>(rng() % 150), 20 + static_cast<int>(rng() % 100)};
                SDL_RenderSetClipRect(cv.r, &clip);
                SDL_IntersectRect(&clip, &target.clip, &target.clip);
            }
            SDL_RenderCopy(cv.r, t, nullptr, &at);
            SDL_RenderFlush(cv.r);
            // The texture format goes along with the texels, since the same four bytes mean
            // different channels in each of the four formats, and in two of them one byte must be
            // ignored.
            ASSERT_TRUE(soft::blend_modulated(target, at, {texels.data(), w, w, h, tf}, c));
            SDL_DestroyTexture(t);
            ASSERT_TRUE(cv.same()) << "format " << SDL_GetPixelFormatName(format) << ", round " << round;
        }
    }
}
