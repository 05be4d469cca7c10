/*
 * Turns strings into coverage masks with SDL_ttf and draws them into images through a paint. Both
 * sizing functions take g_mutex and go through render_locked, which caches fonts and finished
 * masks. Placement works from the measured ink box rather than the surface size, so the padding
 * around glyphs doesn't affect centring. text_init must succeed before any rendering, and
 * text_quit comes after the last of it.
 */
#include "text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace art {
namespace {

const char* font_file(Font f) {
    switch (f) {
        case Font::Sans:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        case Font::SansBold:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        case Font::SerifBold:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    }
    return "";
}

// SDL_ttf shares one FreeType library between fonts; keep all of it on one thread at a time.
std::mutex g_mutex;
// Both maps are guarded by g_mutex. The fonts are owned here until text_quit closes them.
std::map<std::pair<int, int>, TTF_Font*> g_fonts;
std::map<std::tuple<int, std::string, int>, TextMask> g_cache;

TTF_Font* open_font(Font f, int size) {
    auto key = std::make_pair(int(f), size);
    auto it = g_fonts.find(key);
    if (it != g_fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(font_file(f), size);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // A failed open is stored as null as well, so it isn't retried on every call.
    g_fonts[key] = font;
    return font;
}

// The caller must hold g_mutex. Any failure returns an empty mask, which is not cached.
TextMask render_locked(Font f, const std::string& s, int size) {
    auto key = std::make_tuple(int(f), s, size);
    auto it = g_cache.find(key);
    if (it != g_cache.end()) return it->second;
    TextMask t;
    TTF_Font* font = open_font(f, size);
    if (!font) return t;
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return t;
    SDL_Surface* surf = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!surf) return t;
    t.mask.w = surf->w;
    t.mask.h = surf->h;
    t.mask.a.resize(size_t(surf->w) * surf->h);
    // The box starts inside out, so text without ink leaves x1 at -1 and the ink box stays all
    // zero.
    int x0 = surf->w, y0 = surf->h, x1 = -1, y1 = -1;
    for (int y = 0; y < surf->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(surf->pixels) + size_t(y) * surf->pitch;
        for (int x = 0; x < surf->w; ++x) {
            float a = row[x * 4 + 3] / 255.0f;
            t.mask.a[size_t(y) * surf->w + x] = a;
            // Alpha of 5/255 or less doesn't count as ink, so a faint fringe can't widen the box,
            // though it stays in the mask.
            if (a > 0.02f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    SDL_FreeSurface(surf);
    if (x1 >= 0) {
        t.ink_x0 = float(x0);
        t.ink_y0 = float(y0);
        // The far edges are exclusive: ink in columns 3 to 12 gives a width of 13 - 3 = 10.
        t.ink_x1 = float(x1 + 1);
        t.ink_y1 = float(y1 + 1);
    }
    g_cache[key] = t;
    return t;
}

}  // namespace

bool text_init(std::string& error) {
    if (TTF_Init() != 0) {
        error = TTF_GetError();
        return false;
    }
    // Opens each font once so that a missing file is reported at startup; these handles don't
    // enter g_fonts.
    for (Font f : {Font::Sans, Font::SansBold, Font::SerifBold}) {
        TTF_Font* font = TTF_OpenFont(font_file(f), 20);
        if (!font) {
            error = std::string("cannot open font ") + font_file(f) + ": " + TTF_GetError();
            return false;
        }
        TTF_CloseFont(font);
    }
    return true;
}

void text_quit() {
    std::lock_guard lock(g_mutex);
    for (auto& [k, f] : g_fonts)
        if (f) TTF_CloseFont(f);
    g_fonts.clear();
    g_cache.clear();
    TTF_Quit();
}

TextMask text_by_size(Font f, const std::string& s, int size) {
    std::lock_guard lock(g_mutex);
    return render_locked(f, s, std::max(1, size));
}

// Measures the string at size 200 and scales from there: 146 px of ink with 40 wanted gives 200 *
// 40 / 146, rounded to 55. The height is that of this very string, so one with descenders gets
// smaller letters than one without. It calls render_locked directly because text_by_size would
// lock the non-recursive mutex again.
TextMask text_by_height(Font f, const std::string& s, float ink_height) {
    std::lock_guard lock(g_mutex);
    TextMask probe = render_locked(f, s, 200);
    if (probe.ink_h() <= 0) return probe;
    int size = std::max(1, int(std::lround(200 * ink_height / probe.ink_h())));
    TextMask t = render_locked(f, s, size);
    // Hinting can shift the ink height by a pixel; nudge the size once if it is off.
    if (t.ink_h() > 0 && std::fabs(t.ink_h() - ink_height) > 1.0f) {
        int size2 = std::max(1, int(std::lround(size * ink_height / t.ink_h())));
        if (size2 != size) t = render_locked(f, s, size2);
    }
    return t;
}

static Affine text_affine(const TextMask& t, float cx, float cy, float sx, float radians) {
    float icx = (t.ink_x0 + t.ink_x1) / 2, icy = (t.ink_y0 + t.ink_y1) / 2;
    // Applied right to left: ink centre to the origin, squeeze, rotate, then move to (cx, cy).
    // Squeezing before rotating keeps it along the text's own baseline.
    return Affine::translate(cx, cy) * Affine::rotate(radians) * Affine::scale(sx, 1) *
           Affine::translate(-icx, -icy);
}

static Image mask_image(const TextMask& t) {
    Image src(t.mask.w, t.mask.h);
    for (size_t i = 0; i < src.p.size(); ++i) src.p[i] = Col{1, 1, 1, 1} * t.mask.a[i];
    return src;
}

Image text_layer(int w, int h, const TextMask& t, float cx, float cy, const Paint& paint, float sx,
                 float radians) {
    Image layer(w, h);
    Affine m = text_affine(t, cx, cy, sx, radians);
    // Whole-pixel placement keeps unscaled glyphs as crisp as FreeType drew them.
    if (sx == 1 && radians == 0) {
        m.e = std::round(m.e);
        m.f = std::round(m.f);
    }
    layer.draw(mask_image(t), m);
    // The paint goes on after placement, so a gradient follows the layer's pixels and doesn't turn
    // or squeeze with the text.
    return layer.alpha_tinted(paint);
}

void draw_text(Image& img, const TextMask& t, float cx, float cy, const Paint& paint, float sx, float radians,
               Blend mode) {
    // The layer is as large as the image, so drawing it at (0, 0) keeps paint coordinates equal to
    // image coordinates.
    img.draw(text_layer(img.w, img.h, t, cx, cy, paint, sx, radians), 0, 0, 1, mode);
}

}  // namespace art
