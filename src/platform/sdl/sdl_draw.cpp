#include "platform/sdl/sdl_draw.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/sdl/image_textures.hpp"
#include "platform/sdl/partial_redraw.hpp"
#include "platform/sdl/scaled_cache.hpp"
#include "platform/sdl/soft_blit.hpp"
#include "platform/sdl/text_images.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

namespace pellavo::sdl {

namespace {

// Missing art shows as this, so a wrong path is seen at once but the scene stays usable.
constexpr SDL_Color kPlaceholder{235, 40, 200, 220};
constexpr SDL_Color kPlaceholderInk{90, 0, 70, 255};  // its outline and cross, so shapes stay apart
// The card highlight: a warm white laid over the opaque face. Capped below full so a face at
// highlight 1 (a bomb card) still shows its pips through the glow.
constexpr SDL_Color kHighlightTint{255, 250, 225, 255};
constexpr float kHighlightMax = 0.6f;
// Outside the 16:9 viewport.
constexpr SDL_Color kBars{0, 0, 0, 255};
// Inside the viewport, under everything (a scene without a table background).
constexpr SDL_Color kClear{18, 44, 34, 255};
bool is_software(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && std::string(info.name) == "software";
}

Uint8 to_byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }
SDL_Color to_sdl(const Color& c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }
SDL_FPoint fpoint(Vec2 v) { return {v.x, v.y}; }
SDL_FRect frect(const ScreenRect& r) { return {r.x, r.y, r.w, r.h}; }

// Scaled copies unused for this many drawn frames are freed.
constexpr std::uint64_t kScaledKeepFrames = 120;
// What the scaled copies may hold at once: a table or a dialog at full size is 8 MB, a card a
// few hundred kB; a deal's flights leave many sizes behind, a zoom one size a frame. The table
// and a few cards fit; at 12 MiB a deal's flights make their copies again and again, at 24 MiB
// the copies were a third of the peak.
constexpr std::size_t kScaledBudget = 16u << 20;

}  // namespace

struct Drawer::Impl {
    SDL_Renderer* r;
    Viewport vp;
    ImageTextures textures;
    TextImages texts;
    ScaledCache scaled{kScaledBudget, [](SDL_Texture* t) { SDL_DestroyTexture(t); }};
    SDL_Rect clip_px{};  // the viewport's clip in output pixels
    bool clip_is_output = true;

    // Partial redraws (partial_redraw.hpp).
    bool partial_ok = false;  // software renderer and asked for
    bool recording = false;
    bool recording_whole = false;
    bool partial_now = false;  // drawing clipped to dirty rectangles
    bool have_last = false;
    SDL_Rect last_clip{};
    int last_out_w = 0, last_out_h = 0;
    std::vector<Prim> prims, last_prims;
    std::unordered_map<SDL_Texture*, std::uint64_t> serials;  // a texture's identity, never reused
    std::uint64_t next_serial = 1;
    std::uint64_t frame = 0;

    bool software = false;  // SDL's software triangles need big quads cut up (see tiles_for)

    // Where the software renderer draws, for the blits done here (soft_blit.hpp): the surface
    // given, or the window's.
    SDL_Surface* given_target = nullptr;
    bool clip_on = false;
    SDL_Rect clip_now{};

    Impl(SDL_Renderer* renderer, SDL_Surface* target)
        : r(renderer),
          textures(renderer, is_software(renderer)),
          texts(renderer, is_software(renderer)),
          given_target(target) {
        software = is_software(r);
        partial_ok = software;
        update_viewport();
    }

    ~Impl() { scaled.forget_all(); }

    void update_viewport() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        vp = letterbox(w, h);
    }

    // A scaled copy of `src` (a piece of it, or all with null) at w x h, made with the same
    // linear stretch the software renderer applies on every scaled draw, so what shows is
    // the same to the pixel. Null when it is not worth it yet or cannot be made.
    Scaled* scaled_copy(SDL_Texture* src, const SDL_Rect* piece, int w, int h) {
        if (!textures.readable(src)) return nullptr;
        ScaleKey key{
            src, piece ? piece->x : 0, piece ? piece->y : 0, piece ? piece->w : 0, piece ? piece->h : 0, w,
            h};
        bool fresh = false;
        Scaled& sc = scaled.find_or_add(key, &fresh);
        // Drawn clipped to a dirty rectangle, the renderer's own scaling would round otherwise.
        const bool seen_before = partial_now || (!fresh && sc.last_used + 1 >= frame);
        sc.last_used = frame;
        if (sc.tex || !seen_before) return sc.tex ? &sc : nullptr;
        Uint32 format = 0;
        int tw = 0, th = 0;
        SDL_QueryTexture(src, &format, nullptr, &tw, &th);
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(src, nullptr, &pixels, &pitch) != 0) return nullptr;
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(pixels, tw, th, 32, pitch, format);
        // Stretched straight into the copy's own pixels: a scratch surface the size of the
        // window would be another 8 MB at the peak, and a copy of it each time.
        const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
        scaled.make_room(bytes, frame);
        SDL_Texture* made = from ? SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
        void* to_pixels = nullptr;
        int to_pitch = 0;
        SDL_Surface* to = made && SDL_LockTexture(made, nullptr, &to_pixels, &to_pitch) == 0
                              ? SDL_CreateRGBSurfaceWithFormatFrom(to_pixels, w, h, 32, to_pitch, format)
                              : nullptr;
        if (to && SDL_SoftStretchLinear(from, piece, to, nullptr) == 0) {
            // Kept readable, for the blits of soft_blit.hpp (an opaque copy blits the same
            // streaming as static).
            sc.readable = true;
            sc.format = format;
            if (soft::readable_format(format)) {
                const Uint32 first = *static_cast<const Uint32*>(to->pixels);
                const Uint32 amask = to->format->Amask;
                sc.has_alpha = amask != 0;
                // The bits that differ from the first texel anywhere, a row at a time (a loop
                // without branches); a differing alpha ends the look.
                Uint32 differ = 0;
                for (int y = 0; y < h && !(differ & amask); ++y) {
                    const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(to->pixels) +
                                                                     y * to->pitch);
                    Uint32 in_row = 0;
                    for (int x = 0; x < w; ++x) in_row |= px[x] ^ first;
                    differ |= in_row;
                }
                sc.uniform = differ == 0;
                sc.uniform_alpha = (differ & amask) == 0;
                SDL_GetRGBA(first, to->format, &sc.texel.r, &sc.texel.g, &sc.texel.b, &sc.texel.a);
            }
            SDL_FreeSurface(to);
            to = nullptr;
            SDL_UnlockTexture(made);
            scaled.made(sc, made, bytes);
            made = nullptr;
        }
        if (to) SDL_FreeSurface(to);
        if (made) {
            SDL_UnlockTexture(made);
            SDL_DestroyTexture(made);
        }
        if (from) SDL_FreeSurface(from);
        SDL_UnlockTexture(src);
        return sc.tex ? &sc : nullptr;
    }

    // The surface and clip SDL would draw into now, for the blits of soft_blit.hpp; an empty
    // target (nothing done here) off the software renderer.
    soft::Target soft_target() {
        soft::Target t;
        if (!software) return t;
        SDL_Surface* s = given_target;
        if (!s)
            if (SDL_Window* w = SDL_RenderGetWindow(r)) s = SDL_GetWindowSurface(w);
        if (!soft::drawable(s)) return t;
        // What SDL has queued is drawn first, so the order of the pixels stays.
        SDL_RenderFlush(r);
        t.surface = s;
        t.clip = SDL_Rect{0, 0, s->w, s->h};
        if (clip_on) SDL_IntersectRect(&clip_now, &t.clip, &t.clip);
        return t;
    }

    void set_clip(const SDL_Rect* c) {
        SDL_RenderSetClipRect(r, c);
        clip_on = c != nullptr;
        if (c) clip_now = *c;
    }

    // Textured triangles as SDL_RenderGeometry draws them on the software renderer, through
    // soft::blit_triangle where it can (a turned card then costs a fraction). No two
    // consecutive triangles given here may make an upright rectangle: SDL draws those as a copy.
    void triangles(SDL_Texture* tex, const SDL_Vertex* v, int count, const int* idx, int n, bool opaque) {
        if (tex && software && textures.readable(tex) && n % 3 == 0) {
            bool fits = true;
            for (int i = 0; i < count && fits; ++i)
                fits = v[i].tex_coord.x >= 0 && v[i].tex_coord.y >= 0 && v[i].tex_coord.x <= 1 &&
                       v[i].tex_coord.y <= 1 && std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) == 0;
            soft::Texels texels;
            texels.opaque = opaque;
            SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
            SDL_QueryTexture(tex, &texels.format, nullptr, &texels.w, &texels.h);
            SDL_GetTextureBlendMode(tex, &blend);
            void* pixels = nullptr;
            int pitch = 0;
            soft::Target t = fits && soft::readable_format(texels.format) ? soft_target() : soft::Target{};
            if (t.surface && SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0) {
                texels.pixels = static_cast<const Uint32*>(pixels);
                texels.pitch_px = pitch / 4;
                bool done = true;
                auto at = [&](int k) {
                    const SDL_Vertex& p = v[idx[k]];
                    return soft::TriangleVertex{p.position.x, p.position.y, p.tex_coord.x, p.tex_coord.y};
                };
                for (int k = 0; k < n && done; k += 3)
                    done = soft::blit_triangle(t, texels, blend, at(k), at(k + 1), at(k + 2), v[0].color);
                SDL_UnlockTexture(tex);
                if (done) return;
            }
        }
        SDL_RenderGeometry(r, tex, v, count, idx, n);
    }

    // An upright copy into `d` through a scaled copy when the software renderer would scale:
    // false when it does not apply (the caller draws as usual).
    bool copy_prescaled(SDL_Texture* tex, const SDL_Rect* piece, const SDL_FRect& d, SDL_Color c,
                        SDL_BlendMode mode) {
        if (!software) return false;
        // Whole pixels as the software renderer takes them.
        const int x = static_cast<int>(d.x), y = static_cast<int>(d.y);
        const int w = static_cast<int>(d.w), h = static_cast<int>(d.h);
        if (w <= 0 || h <= 0) return false;
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const int pw = piece ? piece->w : tw, ph = piece ? piece->h : th;
        if (pw == w && ph == h) return false;  // not scaled anyway
        // Cut by the clip, the renderer scales the cut piece, which rounds differently.
        const bool inside = x >= clip_px.x && y >= clip_px.y && x + w <= clip_px.x + clip_px.w &&
                            y + h <= clip_px.y + clip_px.h;
        if (!inside && !clip_is_output) return false;
        Scaled* copy = scaled_copy(tex, piece, w, h);
        if (!copy) return false;
        SDL_Texture* sc = copy->tex;
        // A one-colour image (a backdrop: modulated to black, only the image's alpha counts)
        // blended over the whole window, and images with alpha blended as they are, cost most of
        // a frame in SDL's general blitters.
        const bool one_colour = copy->uniform || (copy->uniform_alpha && c.r == 0 && c.g == 0 && c.b == 0);
        if (one_colour && mode == SDL_BLENDMODE_BLEND)
            if (soft::Target t = soft_target();
                t.surface && soft::blend_uniform(t, SDL_Rect{x, y, w, h}, copy->texel, copy->has_alpha, c))
                return true;
        // Blended as they are, or modulated (a table darkened under a closing circle): SDL's
        // general blitters cost most of a frame over the whole window.
        if (copy->readable && mode == SDL_BLENDMODE_BLEND)
            if (soft::Target t = soft_target(); t.surface) {
                void* pixels = nullptr;
                int pitch = 0;
                if (SDL_LockTexture(sc, nullptr, &pixels, &pitch) == 0) {
                    const soft::Texels texels{static_cast<const Uint32*>(pixels), pitch / 4, w, h,
                                              copy->format};
                    const bool white = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
                    const bool done = white ? soft::blend_copy(t, SDL_Rect{x, y, w, h}, texels)
                                            : soft::blend_modulated(t, SDL_Rect{x, y, w, h}, texels, c);
                    SDL_UnlockTexture(sc);
                    if (done) return true;
                }
            }
        SDL_SetTextureBlendMode(sc, mode);
        SDL_SetTextureColorMod(sc, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(sc, c.a);
        const SDL_FRect at{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                           static_cast<float>(h)};
        SDL_RenderCopyF(r, sc, nullptr, &at);
        return true;
    }

    // A text image at its own size through our blits (SDL's modulated blitter costs a frame's
    // worth over a screen of texts); false when it does not apply.
    bool copy_text(SDL_Texture* tex, const SDL_FRect& d, SDL_Color c) {
        if (!texts.readable(tex)) return false;
        soft::Texels src;
        SDL_QueryTexture(tex, &src.format, nullptr, &src.w, &src.h);
        // As the renderer takes the rectangle: whole pixels, truncated.
        const SDL_Rect at{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w),
                          static_cast<int>(d.h)};
        if (at.w != src.w || at.h != src.h) return false;
        soft::Target t = soft_target();
        void* pixels = nullptr;
        int pitch = 0;
        if (!t.surface || SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
        src.pixels = static_cast<const Uint32*>(pixels);
        src.pitch_px = pitch / 4;
        const bool white = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
        const bool done = white ? soft::blend_copy(t, at, src) : soft::blend_modulated(t, at, src, c);
        SDL_UnlockTexture(tex);
        return done;
    }

    // At rest, the scaled copies the last frame did not draw (a deal's flights leave many sizes
    // behind): a later draw makes the copy it needs again, the same pixels. Those on screen stay:
    // made again, the table's alone would cost the next tap a third of its CPU. Bytes freed.
    // The images the last frame did not ask for go too, with their copies.
    std::size_t forget_scaled() {
        std::size_t freed = scaled.forget_unused(drawn_frame, 0);
        freed += textures.forget_unused(frame, [this, &freed](SDL_Texture* t) {
            freed += scaled.forget_source(t);
            forget_texture(t);
        });
        return freed;
    }
    // The last frame that drew anything (a frame whose primitives all stayed draws nothing).
    std::uint64_t drawn_frame = 0;

    std::uint64_t serial(SDL_Texture* t) {
        if (!t) return 0;
        auto [it, fresh] = serials.try_emplace(t, next_serial);
        if (fresh) ++next_serial;
        return it->second;
    }
    void forget_texture(SDL_Texture* t) { serials.erase(t); }

    // Records a primitive with these pixel bounds; true while recording (draw nothing then).
    template <typename Points>
    bool record(PrimHash h, const Points& pts) {
        if (!recording) return false;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vec2& p : pts) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        // A pixel or two beyond: filtering and rounding reach past the exact edges.
        const int ix0 = static_cast<int>(std::floor(x0)) - 2, iy0 = static_cast<int>(std::floor(y0)) - 2;
        const int ix1 = static_cast<int>(std::ceil(x1)) + 2, iy1 = static_cast<int>(std::ceil(y1)) + 2;
        prims.push_back({h.h, SDL_Rect{ix0, iy0, ix1 - ix0, iy1 - iy0}, recording_whole});
        return true;
    }
    // Whether a copy comes out the same cut by a clip: unscaled, or scaled through a copy.
    bool copy_cuts_clean(SDL_Texture* tex, const SDL_Rect* piece, const SDL_FRect& d) {
        if (textures.readable(tex)) return true;
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        return (piece ? piece->w : tw) == static_cast<int>(d.w) &&
               (piece ? piece->h : th) == static_cast<int>(d.h);
    }

    bool record_rect(PrimHash h, const SDL_FRect& d) {
        if (!recording) return false;
        const std::array<Vec2, 2> pts{Vec2{d.x, d.y}, Vec2{d.x + d.w, d.y + d.h}};
        return record(h, pts);
    }

    // `opaque`: every texel of tex is (drawn faster, the same pixels).
    void geometry(SDL_Texture* tex, const std::array<Vec2, 4>& px, const std::array<Vec2, 4>& uv, SDL_Color c,
                  bool opaque = false) {
        if (recording) {
            PrimHash h;
            h.add(std::uint64_t{1}).add(serial(tex)).add(c);
            for (int i = 0; i < 4; ++i) h.add(px[i]).add(uv[i]);
            recording_whole = true;
            record(h, px);
            recording_whole = false;
            return;
        }
        int n = 1;
        if (tex && software) {
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            n = tiles_for(std::abs(signed_area_screen(px)), std::max(tw, th));
        }
        // SDL's software renderer takes two triangles that make an axis-aligned rectangle for a
        // plain copy and loses a quarter turn of the texture doing so (a quad turned 90 degrees
        // comes out stretched, not turned). So no two consecutive triangles here ever make a
        // rectangle: one quad is a fan about its centre, a grid draws all lower halves, then all
        // upper halves.
        if (n == 1) {
            SDL_Vertex v[5];
            for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{fpoint(px[i]), c, fpoint(uv[i])};
            v[4] = SDL_Vertex{fpoint((px[0] + px[2]) * 0.5f), c, fpoint((uv[0] + uv[2]) * 0.5f)};
            static const int kIdx[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
            triangles(tex, v, 5, kIdx, 12, opaque);
            return;
        }
        // Corners of the quad run bottom-left, bottom-right, top-right, top-left; the grid is
        // bilinear in them, which is exact for the parallelograms a flat projection makes.
        auto at = [](const std::array<Vec2, 4>& q, float s, float t) {
            Vec2 lo = q[0] + (q[1] - q[0]) * s;
            Vec2 hi = q[3] + (q[2] - q[3]) * s;
            return lo + (hi - lo) * t;
        };
        std::vector<SDL_Vertex> v;
        v.reserve((n + 1) * (n + 1));
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                float s = static_cast<float>(i) / n, t = static_cast<float>(j) / n;
                v.push_back(SDL_Vertex{fpoint(at(px, s, t)), c, fpoint(at(uv, s, t))});
            }
        std::vector<int> idx;
        idx.reserve(n * n * 6);
        for (int half = 0; half < 2; ++half)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    int a = j * (n + 1) + i, b = a + 1, d = a + (n + 1), e = d + 1;
                    if (half == 0)
                        idx.insert(idx.end(), {a, b, e});
                    else
                        idx.insert(idx.end(), {a, e, d});
                }
        triangles(tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()),
                  opaque);
    }

    // Missing art: a filled quad with its outline and diagonals.
    void placeholder(const std::array<Vec2, 4>& px) {
        geometry(nullptr, px, sprite_uvs(false, false), kPlaceholder);
        {
            PrimHash h;
            h.add(std::uint64_t{2});
            for (const Vec2& p : px) h.add(p);
            if (record(h, px)) return;
        }
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, kPlaceholderInk.r, kPlaceholderInk.g, kPlaceholderInk.b, kPlaceholderInk.a);
        SDL_FPoint outline[5] = {fpoint(px[0]), fpoint(px[1]), fpoint(px[2]), fpoint(px[3]), fpoint(px[0])};
        SDL_RenderDrawLinesF(r, outline, 5);
        SDL_RenderDrawLineF(r, px[0].x, px[0].y, px[2].x, px[2].y);
        SDL_RenderDrawLineF(r, px[1].x, px[1].y, px[3].x, px[3].y);
    }

    // A textured quad. An unturned one is a plain (much faster) scaled copy.
    // Opaque art drawn in white at full opacity needs no blending.
    static SDL_BlendMode blend_for(bool opaque, SDL_Color c) {
        return opaque && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255 ? SDL_BLENDMODE_NONE
                                                                              : SDL_BLENDMODE_BLEND;
    }

    void quad(SDL_Texture* tex, const std::array<Vec2, 4>& px, const std::array<Vec2, 4>& uv, SDL_Color c,
              bool opaque = false) {
        if (auto rect = upright_rect(px)) {
            int flip = SDL_FLIP_NONE;
            if (uv[0].x > uv[1].x) flip |= SDL_FLIP_HORIZONTAL;
            if (uv[0].y < uv[3].y) flip |= SDL_FLIP_VERTICAL;
            SDL_FRect d = frect(*rect);
            const SDL_BlendMode mode = blend_for(opaque, c);
            if (recording) {
                PrimHash h;
                h.add(std::uint64_t{3})
                    .add(serial(tex))
                    .add(d.x)
                    .add(d.y)
                    .add(d.w)
                    .add(d.h)
                    .add(flip)
                    .add(c)
                    .add(static_cast<int>(mode));
                recording_whole = flip != SDL_FLIP_NONE || !copy_cuts_clean(tex, nullptr, d);
                record_rect(h, d);
                recording_whole = false;
                return;
            }
            if (flip == SDL_FLIP_NONE && copy_prescaled(tex, nullptr, d, c, mode)) return;
            if (flip == SDL_FLIP_NONE && mode == SDL_BLENDMODE_BLEND && copy_text(tex, d, c)) return;
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            if (mode != SDL_BLENDMODE_BLEND) SDL_SetTextureBlendMode(tex, mode);
            SDL_RenderCopyExF(r, tex, nullptr, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
            if (mode != SDL_BLENDMODE_BLEND) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            return;
        }
        geometry(tex, px, uv, c, opaque);
    }

    static int align_index(Text::Align a) {
        return a == Text::Align::left ? 0 : a == Text::Align::right ? 2 : 1;
    }

    // Draws text with its outline. `anchor_x` is the left edge, centre or right edge by alignment;
    // the block is centred vertically on center_y. `turn` (window pixels) then turns both images.
    void draw_text(const Text& t, int px, int wrap, float anchor_x, float center_y,
                   const PlaneTurn& turn = {}) {
        if (t.text.empty() || px <= 0) return;
        TextKey key{t.text, px, t.bold, wrap, align_index(t.align), 0};
        TextImage* body = texts.get(key, frame);
        if (!body) return;
        const int outline_px = t.outline.a > 0 ? std::max(1, px / 14) : 0;
        auto place = [&](const TextImage& img, int grow) {
            float x = anchor_x;
            if (key.align == 1)
                x -= img.w * 0.5f;
            else if (key.align == 2)
                x -= img.w - grow;
            else
                x -= grow;
            return ScreenRect{x, center_y - img.h * 0.5f, static_cast<float>(img.w),
                              static_cast<float>(img.h)};
        };
        const auto uv = sub_uvs(0, 0, 1, 1);
        auto draw = [&](const TextImage& img, int grow, SDL_Color c) {
            quad(img.tex, turned_corners(place(img, grow), turn), uv, c);
        };
        if (outline_px > 0) {
            TextKey ok = key;
            ok.outline = outline_px;
            if (TextImage* o = texts.get(ok, frame)) {
                SDL_Color c = to_sdl(t.outline);
                c.a = static_cast<Uint8>(c.a * std::clamp(t.color.a, 0.f, 1.f));
                draw(*o, outline_px, c);
            }
        }
        draw(*body, 0, to_sdl(t.color));
    }

    // ---- world ---------------------------------------------------------------------------

    Vec2 world_to_pixels(const Camera& cam, Vec3 p) const { return vp.to_pixels(project(cam, p)); }

    void draw_sprite(const Camera& cam, const SpriteRenderer& sr) {
        const Transform& tf = sr.transform();
        const Vec2 pivot = sr.sprite ? sr.sprite->pivot : Vec2{0.5f, 0.5f};
        auto local = sprite_local_corners(sr.draw_size(), pivot);
        std::array<Vec2, 4> px;
        for (int i = 0; i < 4; ++i) px[i] = world_to_pixels(cam, tf.transform_point(local[i]));
        if (!front_facing(px)) return;

        Texture* t = sr.sprite ? textures.get(sr.sprite->path) : nullptr;
        const auto uv = sprite_uvs(sr.flip_x, sr.flip_y);
        if (!t) {
            placeholder(px);
            return;
        }
        SDL_Color c = to_sdl(sr.color);
        if (sr.alpha_mode == SpriteRenderer::AlphaMode::highlight) {
            c.a = 255;
            quad(t->tex, px, uv, c, t->opaque);
            const float amount = std::clamp(sr.color.a, 0.f, 1.f) * kHighlightMax;
            if (amount > 0.002f) {
                if (SDL_Texture* s = textures.silhouette(sr.sprite->path, *t)) {
                    SDL_Color h = kHighlightTint;
                    h.a = to_byte(amount);
                    quad(s, px, uv, h);
                }
            }
            return;
        }
        if (c.a == 0) return;
        quad(t->tex, px, uv, c, t->opaque);
    }

    void draw_world_text(const Camera& cam, const Text& t) {
        if (t.color.a <= 0) return;
        const Transform& tf = t.transform();
        const float px_per_world = vp.scale * (kRefH / (2 * cam.half_height));
        const float size = t.font_size / Camera::kUnitsPerWorld * std::abs(tf.lossy_scale().y) * px_per_world;
        Vec2 at = world_to_pixels(cam, tf.position());
        // Counter-clockwise on screen, and screen y runs down.
        draw_text(t, font_pixels(size, 1), 0, at.x, at.y, PlaneTurn::about(at, -tf.euler_angles().z));
    }

    struct Item {
        DrawKey key;
        const SpriteRenderer* sprite = nullptr;
        const Text* text = nullptr;
    };
    std::vector<Item> items;  // kept between frames for their capacity
    std::vector<std::pair<const Canvas*, const GameObject*>> canvases;

    // What this frame draws: world sprites and texts in drawing order, and the canvases. Only
    // active subtrees are walked, so hidden objects cost nothing.
    void collect(World& world) {
        items.clear();
        canvases.clear();
        auto walk = [&](auto& self, const GameObject& g, bool in_canvas) -> void {
            if (g.destroyed() || !g.active_self() || g.dying()) return;
            const std::uint64_t order = g.creation_order() + 1;
            std::uint64_t sub = 0;
            bool has_rect = false;
            if (!in_canvas && g.get_component<Canvas>()) in_canvas = true;
            for (auto& c : g.components()) {
                ++sub;
                const Component* comp = c.get();
                if (auto* sr = component_cast<SpriteRenderer>(comp)) {
                    if (!sr->enabled()) continue;
                    items.push_back(
                        {{sr->sorting_order, g.transform().position().z, (order << 16) + sub}, sr, nullptr});
                } else if (auto* tx = component_cast<Text>(comp)) {
                    if (!tx->enabled() || in_canvas) continue;
                    if (!has_rect) has_rect = g.get_component<RectTransform>() != nullptr;
                    if (has_rect) continue;
                    items.push_back(
                        {{tx->sorting_order, g.transform().position().z, (order << 16) + sub}, nullptr, tx});
                } else if (auto* cv = component_cast<Canvas>(comp)) {
                    if (cv->enabled()) canvases.emplace_back(cv, &g);
                } else if (component_cast<RectTransform>(comp)) {
                    has_rect = true;
                }
            }
            const Transform& tf = g.transform();
            for (int i = 0; i < tf.child_count(); ++i)
                if (Transform* ch = tf.child(i)) self(self, ch->game_object(), in_canvas);
        };
        for (GameObject* g : world.roots()) walk(walk, *g, false);
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return draws_before(a.key, b.key); });
        std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) {
            if (a.first->sorting_order != b.first->sorting_order)
                return a.first->sorting_order < b.first->sorting_order;
            return a.second->creation_order() < b.second->creation_order();
        });
    }

    // Whether the first thing drawn is an opaque upright image over the whole viewport (the
    // table): then nothing under it needs clearing.
    bool first_covers_viewport() {
        if (items.empty() || !items.front().sprite) return false;
        const SpriteRenderer& sr = *items.front().sprite;
        if (!sr.sprite || sr.alpha_mode != SpriteRenderer::AlphaMode::opacity) return false;
        if (to_sdl(sr.color).a != 255) return false;
        Texture* t = textures.get(sr.sprite->path);
        if (!t || !t->opaque) return false;
        const auto local = sprite_local_corners(sr.draw_size(), sr.sprite->pivot);
        std::array<Vec2, 4> px;
        for (int i = 0; i < 4; ++i)
            px[i] = world_to_pixels(main_camera(), sr.transform().transform_point(local[i]));
        const auto rect = upright_rect(px);
        if (!rect) return false;
        if (software) {
            // The software renderer copies to whole pixels, truncated: a table a hair inside the
            // edge (a corner at 1e-5) still covers them all.
            const int x = static_cast<int>(rect->x), y = static_cast<int>(rect->y);
            const int w = static_cast<int>(rect->w), h = static_cast<int>(rect->h);
            return x <= clip_px.x && y <= clip_px.y && x + w >= clip_px.x + clip_px.w &&
                   y + h >= clip_px.y + clip_px.h;
        }
        return rect->x <= clip_px.x && rect->y <= clip_px.y && rect->x + rect->w >= clip_px.x + clip_px.w &&
               rect->y + rect->h >= clip_px.y + clip_px.h;
    }

    void draw_world() {
        const Camera& cam = main_camera();
        for (auto& it : items) {
            if (it.sprite)
                draw_sprite(cam, *it.sprite);
            else
                draw_world_text(cam, *it.text);
        }
    }

    // ---- UI ------------------------------------------------------------------------------

    // A piece of a texture (src in texels, null for all of it) into a destination rectangle, then
    // turned. Unturned it is a plain scaled copy; turned, a textured quad.
    void piece(const Texture& t, const SDL_Rect* src, const ScreenRect& dst, const PlaneTurn& turn,
               SDL_Color c) {
        if (!turn.rotates()) {
            SDL_FRect d{dst.x + turn.offset.x, dst.y + turn.offset.y, dst.w, dst.h};
            if (recording) {
                PrimHash h;
                h.add(std::uint64_t{4}).add(serial(t.tex)).add(d.x).add(d.y).add(d.w).add(d.h).add(c);
                if (src) h.add(src->x).add(src->y).add(src->w).add(src->h);
                recording_whole = !copy_cuts_clean(t.tex, src, d);
                record_rect(h, d);
                recording_whole = false;
                return;
            }
            if (copy_prescaled(t.tex, src, d, c, SDL_BLENDMODE_BLEND)) return;
            SDL_SetTextureColorMod(t.tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t.tex, c.a);
            SDL_RenderCopyF(r, t.tex, src, &d);
            SDL_SetTextureColorMod(t.tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(t.tex, 255);
            return;
        }
        const float tw = static_cast<float>(std::max(1, t.w)), th = static_cast<float>(std::max(1, t.h));
        const auto uv =
            src ? sub_uvs(src->x / tw, src->y / th, (src->x + src->w) / tw, (src->y + src->h) / th)
                : sub_uvs(0, 0, 1, 1);
        geometry(t.tex, turned_corners(dst, turn), uv, c, t.opaque);
    }

    void draw_sliced(const Texture& t, const ScreenRect& d, float border, const PlaneTurn& turn,
                     SDL_Color c) {
        SliceAxis ax = slice_axis(d.x, d.w, static_cast<float>(t.w), border, border * vp.scale);
        SliceAxis ay = slice_axis(d.y, d.h, static_cast<float>(t.h), border, border * vp.scale);
        // Whole-pixel cuts, so the nine pieces meet without a seam.
        for (auto* a : {&ax, &ay})
            for (float& v : a->dst) v = std::round(v);
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                SDL_Rect src{static_cast<int>(ax.src[i]), static_cast<int>(ay.src[j]),
                             static_cast<int>(ax.src[i + 1] - ax.src[i]),
                             static_cast<int>(ay.src[j + 1] - ay.src[j])};
                ScreenRect dst{ax.dst[i], ay.dst[j], ax.dst[i + 1] - ax.dst[i], ay.dst[j + 1] - ay.dst[j]};
                if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
                piece(t, &src, dst, turn, c);
            }
        }
    }

    // `turn` is the element's turn in window pixels (its own and its ancestors').
    void draw_image(const Image& img, const Rect& layout, const PlaneTurn& turn) {
        ScreenRect d = layout_to_pixels(vp, layout);
        if (d.w <= 0 || d.h <= 0) return;
        SDL_Color c = to_sdl(img.color);
        if (c.a == 0) return;
        Texture* t = img.sprite ? textures.get(img.sprite->path) : nullptr;
        if (!t) {
            SDL_Color fill = img.sprite ? kPlaceholder : c;
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, fill.r, fill.g, fill.b, fill.a);
            if (img.type == Image::Type::filled && img.fill_method != Image::FillMethod::radial360)
                d = linear_fill(d, img.fill_amount, img.fill_method == Image::FillMethod::vertical).dst;
            if (d.w <= 0 || d.h <= 0) return;
            if (img.sprite) {
                placeholder(turned_corners(d, turn));
            } else if (turn.rotates()) {
                geometry(nullptr, turned_corners(d, turn), sub_uvs(0, 0, 1, 1), fill);
            } else {
                SDL_FRect fr{d.x + turn.offset.x, d.y + turn.offset.y, d.w, d.h};
                if (record_rect(
                        PrimHash{}.add(std::uint64_t{5}).add(fill).add(fr.x).add(fr.y).add(fr.w).add(fr.h),
                        fr))
                    return;
                // A mask opening is a thousand of these a frame: SDL's own call costs more than
                // the pixels.
                if (soft::Target to = soft_target(); to.surface && soft::fill_blend(to, fr, fill)) return;
                SDL_RenderFillRectF(r, &fr);
            }
            return;
        }
        if (img.preserve_aspect && img.type != Image::Type::sliced)
            d = fit_aspect(d, static_cast<float>(t->w), static_cast<float>(t->h));
        switch (img.type) {
            case Image::Type::simple:
                piece(*t, nullptr, d, turn, c);
                break;
            case Image::Type::sliced:
                draw_sliced(*t, d, img.slice_border, turn, c);
                break;
            case Image::Type::filled:
                if (img.fill_method == Image::FillMethod::radial360) {
                    auto poly = radial_fill_polygon(img.fill_amount);
                    if (poly.size() < 3) break;
                    std::vector<SDL_Vertex> v;
                    std::vector<int> idx;
                    for (auto& p : poly)
                        v.push_back(SDL_Vertex{
                            fpoint(turn.apply({d.x + p.x * d.w, d.y + p.y * d.h})), c, {p.x, p.y}});
                    for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i)
                        idx.insert(idx.end(), {0, i, i + 1});
                    if (recording) {
                        PrimHash h;
                        h.add(std::uint64_t{6}).add(serial(t->tex)).add(c);
                        std::vector<Vec2> pts;
                        for (auto& vx : v) {
                            h.add(Vec2{vx.position.x, vx.position.y})
                                .add(Vec2{vx.tex_coord.x, vx.tex_coord.y});
                            pts.push_back({vx.position.x, vx.position.y});
                        }
                        recording_whole = true;
                        record(h, pts);
                        recording_whole = false;
                        break;
                    }
                    SDL_RenderGeometry(r, t->tex, v.data(), static_cast<int>(v.size()), idx.data(),
                                       static_cast<int>(idx.size()));
                } else {
                    FillPart f =
                        linear_fill(d, img.fill_amount, img.fill_method == Image::FillMethod::vertical);
                    if (f.dst.w <= 0 || f.dst.h <= 0) break;
                    SDL_Rect src{static_cast<int>(std::lround(f.u0 * t->w)),
                                 static_cast<int>(std::lround(f.v0 * t->h)),
                                 static_cast<int>(std::lround((f.u1 - f.u0) * t->w)),
                                 static_cast<int>(std::lround((f.v1 - f.v0) * t->h))};
                    if (src.w <= 0 || src.h <= 0) break;
                    piece(*t, &src, f.dst, turn, c);
                }
                break;
        }
    }

    void draw_ui_text(const Text& t, const Rect& layout, const PlaneTurn& turn) {
        ScreenRect d = layout_to_pixels(vp, layout);
        if (t.color.a <= 0) return;
        const int px = font_pixels(t.font_size, vp.scale);
        const int wrap = std::max(1, static_cast<int>(d.w));
        float ax = t.align == Text::Align::left    ? d.x
                   : t.align == Text::Align::right ? d.x + d.w
                                                   : d.x + d.w * 0.5f;
        draw_text(t, px, wrap, ax, d.y + d.h * 0.5f, turn);
    }

    // Depth-first in child order, like the UI hit test; a nested canvas is its own tree and
    // draws in its own turn. Each element below a canvas turns about its pivot by its local z
    // rotation and carries its children with it (the rectangles themselves come from the
    // layout, scale included). Taps still test the unturned rectangles.
    void draw_ui_node(const GameObject& g, bool root, PlaneTurn turn) {
        if (g.destroyed() || !g.active_in_hierarchy()) return;
        if (!root && g.get_component<Canvas>()) return;
        if (auto* rt = g.get_component<RectTransform>()) {
            const Rect layout = rt->rect();
            const Quat q = g.transform().local_rotation();
            if (!root && (q.x != 0 || q.y != 0 || q.z != 0)) {
                if (float z = g.transform().local_euler_angles().z; z != 0) {
                    const Vec2 pivot{layout.x + rt->pivot.x * layout.width,
                                     layout.y + rt->pivot.y * layout.height};
                    turn = pixel_turn_nested(vp, turn, pivot, z);
                }
            }
            for (auto& c : g.components()) {
                if (!c->enabled()) continue;
                if (auto* img = component_cast<Image>(c.get()))
                    draw_image(*img, layout, turn);
                else if (auto* tx = component_cast<Text>(c.get()))
                    draw_ui_text(*tx, layout, turn);
            }
        }
        const Transform& tf = g.transform();
        for (int i = 0; i < tf.child_count(); ++i)
            if (Transform* ch = tf.child(i)) draw_ui_node(ch->game_object(), false, turn);
    }

    void draw_ui() {
        for (auto& [cv, g] : canvases) draw_ui_node(*g, true, PlaneTurn{});
    }

    std::vector<SDL_Rect> dirty_rects() const { return changed_rects(prims, last_prims, clip_px); }

    void draw_scene(bool covered) {
        drawn_frame = frame;
        if (!covered) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, kClear.r, kClear.g, kClear.b, kClear.a);
            SDL_RenderFillRect(r, &clip_px);
        }
        draw_world();
        draw_ui();
    }

    void draw_frame() {
        ++frame;
        textures.set_frame(frame);
        update_viewport();
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(r, &out_w, &out_h);
        set_clip(nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, kBars.r, kBars.g, kBars.b, kBars.a);
        shown_all = true;
        if (vp.w < 1 || vp.h < 1) {
            SDL_RenderClear(r);
            have_last = false;
            return;
        }
        clip_px = SDL_Rect{static_cast<int>(std::lround(vp.x)), static_cast<int>(std::lround(vp.y)),
                           static_cast<int>(std::lround(vp.w)), static_cast<int>(std::lround(vp.h))};
        clip_is_output = clip_px.x <= 0 && clip_px.y <= 0 && clip_px.x + clip_px.w >= out_w &&
                         clip_px.y + clip_px.h >= out_h;
        World* world = Engine::booted() ? &Engine::world() : nullptr;
        if (world) {
            collect(*world);
        } else {
            items.clear();
            canvases.clear();
        }
        const bool covered = first_covers_viewport();
        // Letterboxed, art crossing the viewport's edge is scaled by the renderer itself, which
        // would round differently cut to a dirty rectangle: those frames are drawn whole.
        const bool partial = partial_ok && clip_is_output;
        if (partial) {
            recording = true;
            prims.clear();
            prims.push_back({PrimHash{}.add(std::uint64_t{7}).add(covered ? 1 : 0).h, clip_px});
            draw_world();
            draw_ui();
            recording = false;
        }
        const bool same_frame = have_last && partial && out_w == last_out_w && out_h == last_out_h &&
                                SDL_RectEquals(&clip_px, &last_clip);
        shown_all = !same_frame;
        if (same_frame) {
            const std::vector<SDL_Rect> dirty = dirty_rects();
            shown = dirty;
            partial_now = true;
            for (const SDL_Rect& d : dirty) {
                set_clip(&d);
                draw_scene(covered);
            }
            partial_now = false;
        } else {
            // The bars beside the viewport only; the viewport is drawn over whole.
            const SDL_Rect bars[4] = {
                {0, 0, out_w, clip_px.y},
                {0, clip_px.y + clip_px.h, out_w, out_h - clip_px.y - clip_px.h},
                {0, clip_px.y, clip_px.x, clip_px.h},
                {clip_px.x + clip_px.w, clip_px.y, out_w - clip_px.x - clip_px.w, clip_px.h}};
            for (const SDL_Rect& b : bars)
                if (b.w > 0 && b.h > 0) SDL_RenderFillRect(r, &b);
            set_clip(&clip_px);
            partial_now = partial;
            draw_scene(covered);
            partial_now = false;
        }
        set_clip(nullptr);
        if (partial) {
            last_prims.swap(prims);
            have_last = true;
            last_clip = clip_px;
            last_out_w = out_w;
            last_out_h = out_h;
        } else {
            have_last = false;
        }
        if (frame % 60 == 0) {
            texts.forget_old(frame, [this](SDL_Texture* t) { forget_texture(t); });
            scaled.forget_unused(frame, kScaledKeepFrames);
        }
    }

    // The window's pixels are lost (exposed, resized): the next frame is drawn whole.
    void invalidate() { have_last = false; }

    // What the last frame drew again, to show: all of the window, or these rectangles.
    bool shown_all = true;
    std::vector<SDL_Rect> shown;

    void present() {
        // Drawing into a window's own pixels, only what changed goes to the display server:
        // the whole window is 8 MB a frame at 1920x1080 for it to copy.
        SDL_Window* window = software && !given_target ? SDL_RenderGetWindow(r) : nullptr;
        if (!window || shown_all) {
            SDL_RenderPresent(r);
            return;
        }
        SDL_RenderFlush(r);
        if (!shown.empty())
            SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size()));
    }
};

Drawer::Drawer(SDL_Renderer* renderer, SDL_Surface* target)
    : impl_(std::make_unique<Impl>(renderer, target)) {}
Drawer::~Drawer() = default;
void Drawer::draw_frame() { impl_->draw_frame(); }
void Drawer::invalidate() { impl_->invalidate(); }
void Drawer::present() { impl_->present(); }
std::size_t Drawer::let_go_at_rest() { return impl_->forget_scaled(); }
std::size_t Drawer::image_bytes() const { return impl_->textures.bytes(); }
std::size_t Drawer::scaled_bytes() const { return impl_->scaled.bytes(); }
void Drawer::set_partial(bool on) {
    impl_->partial_ok = on && impl_->software;
    impl_->have_last = false;
}
Viewport Drawer::viewport() const { return impl_->vp; }

}  // namespace pellavo::sdl
