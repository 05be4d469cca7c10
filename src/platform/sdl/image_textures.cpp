/*
 * Loads a sprite's texture on first request and keeps it by path, stamped with the frame of its
 * last use so that forget_unused() can destroy stale ones. Highlight silhouettes live in a second
 * map keyed by shape; Texture entries only borrow them, and images with the same size and alpha
 * share one. With software_ set, textures are made as streaming ones where that works and listed
 * in readable_.
 */
#include "platform/sdl/image_textures.hpp"

#include <SDL_image.h>

#include <cstring>

#include "platform/log.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"

namespace pellavo::sdl {

namespace {
// Through the resources, which refuse paths that leave the assets directory.
std::string file_of(const std::string& path) { return resource_file(path, ".png").string(); }
}  // namespace

// Must run while the renderer exists, since SDL destroys a renderer's textures along with it.
// Silhouettes are destroyed through their own map, once each, however many entries point to them.
ImageTextures::~ImageTextures() {
    for (auto& [p, t] : textures_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [shape, tex] : silhouettes_)
        if (tex) SDL_DestroyTexture(tex);
}

// The result points into textures_, so it must not be kept across a forget_unused() that may erase
// the entry.
Texture* ImageTextures::get(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto it = textures_.find(path); it != textures_.end()) {
        it->second.last_used = frame_;
        return it->second.tex ? &it->second : nullptr;
    }
    // The entry is made before the load, so a failure is remembered as a null texture and later
    // calls return without touching the disk.
    Texture& t = textures_[path];
    t.last_used = frame_;
    std::string file = file_of(path);
    SDL_Surface* s = file.empty() ? nullptr : IMG_Load(file.c_str());
    if (!s) {
        // Once per sprite, however often it is drawn (headless runs never get here).
        if (missing_.insert(path).second)
            log_warning("draw: no image for sprite '" + path + "'" + (file.empty() ? "" : " (" + file + ")") +
                        ": " + (file.empty() ? "path refused" : IMG_GetError()) + "; drawing a placeholder");
        return nullptr;
    }
    t.tex = make_texture(s, true);
    t.w = s->w;
    t.h = s->h;
    t.opaque = fully_opaque(s);
    // Cards get highlighted: their highlight is made now, from the image at hand, rather
    // than decoded again when a card is first picked.
    if (t.tex && path.rfind("Textures/Cards/", 0) == 0) make_silhouette(t, s);
    // The pixels were needed until here, for the opacity check and the highlight as well as the
    // texture.
    SDL_FreeSurface(s);
    if (!t.tex) {
        log_warning("draw: cannot make a texture of '" + file + "': " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
    return &t;
}

namespace {
std::size_t texture_bytes(SDL_Texture* t) {
    int w = 0, h = 0;
    if (!t || SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0) return 0;
    // An estimate that takes four bytes a pixel whatever the format: 256x256 counts as 262144
    // bytes.
    return static_cast<std::size_t>(w) * h * 4;
}
}  // namespace

// Drops textures last used before `frame`: with 100, one used in frame 99 goes and one used in 100
// stays.
std::size_t ImageTextures::forget_unused(std::uint64_t frame, const std::function<void(SDL_Texture*)>& gone) {
    std::size_t freed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture& t = it->second;
        // A path without an image stays known, so it is not looked for again every frame.
        if (!t.tex || t.last_used >= frame) {
            ++it;
            continue;
        }
        // Called while the texture still exists, so the caller can let go of whatever it keeps for
        // it.
        if (gone) gone(t.tex);
        freed += texture_bytes(t.tex);
        // SDL may give a later texture the same address, which would then pass for readable.
        readable_.erase(t.tex);
        SDL_DestroyTexture(t.tex);
        // Its silhouette is shared by every face of its shape and stays with them.
        it = textures_.erase(it);
    }
    return freed;
}

std::size_t ImageTextures::bytes() const {
    std::size_t n = 0;
    for (const auto& [path, t] : textures_) n += texture_bytes(t.tex);
    for (const auto& [shape, t] : silhouettes_) n += texture_bytes(t);
    return n;
}

bool ImageTextures::fully_opaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    // RGBA32 puts the bytes in the order R, G, B, A on any machine, so alpha is at offset 3. Rows
    // are stepped by pitch, which can be more than w * 4.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return false;
    bool opaque = true;
    SDL_LockSurface(c);
    for (int y = 0; y < c->h && opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(c->pixels) + y * c->pitch;
        for (int x = 0; x < c->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return opaque;
}

namespace {
// Whether SDL_CreateTextureFromSurface would keep the surface's own format on this renderer:
// then the streaming texture is made from the surface at once, without a throwaway texture
// and a converted copy (for the table, three more copies of 3.7 MB at the peak).
bool keeps_format(SDL_Renderer* r, const SDL_Surface* s) {
    const Uint32 f = s->format->format;
    // Palette and YUV formats cannot be copied as plain pixels into a texture of the same format.
    if (SDL_ISPIXELFORMAT_INDEXED(f) || SDL_ISPIXELFORMAT_FOURCC(f)) return false;
    // A colour key needs an alpha channel to become transparency, so such a surface has to be
    // converted.
    if (!s->format->Amask && SDL_HasColorKey(const_cast<SDL_Surface*>(s))) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0) return false;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == f) return true;
    return false;
}
}  // namespace

SDL_Texture* ImageTextures::make_texture(SDL_Surface* s, bool readable) {
    if (software_ && readable && keeps_format(r_, s)) {
        SDL_Texture* st = SDL_CreateTexture(r_, s->format->format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        // If either call fails, the general way below is tried.
        if (st && SDL_UpdateTexture(st, nullptr, s->pixels, s->pitch) == 0) {
            readable_.insert(st);
            return st;
        }
        if (st) SDL_DestroyTexture(st);
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, s);
    if (!tex || !software_ || !readable) return tex;
    Uint32 format = 0;
    // SDL chose this format for the renderer; the streaming copy is made in the same one.
    SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr);
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, format, 0);
    SDL_Texture* st = c ? SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STREAMING, c->w, c->h) : nullptr;
    // The first texture is given up only once its copy is filled. Otherwise it is returned as it
    // is, drawable but not listed in readable_.
    if (st && SDL_UpdateTexture(st, nullptr, c->pixels, c->pitch) == 0) {
        SDL_DestroyTexture(tex);
        tex = st;
        readable_.insert(tex);
    } else if (st) {
        SDL_DestroyTexture(st);
    }
    if (c) SDL_FreeSurface(c);
    return tex;
}

SDL_Texture* ImageTextures::silhouette(const std::string& path, Texture& t) {
    if (t.silhouette_tried) return t.silhouette;
    // Set before loading, so a file that fails is not read again at each highlight.
    t.silhouette_tried = true;
    SDL_Surface* loaded = IMG_Load(file_of(path).c_str());
    if (!loaded) return nullptr;
    make_silhouette(t, loaded);
    SDL_FreeSurface(loaded);
    return t.silhouette;
}

void ImageTextures::make_silhouette(Texture& t, SDL_Surface* image) {
    t.silhouette_tried = true;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return;
    SDL_LockSurface(s);
    // The key is the width and height in 8 bytes, then one alpha byte a pixel: 14 bytes for 2x3.
    // With the size in it, 2x3 and 3x2 images of equal alpha stay apart.
    std::string shape(8 + static_cast<std::size_t>(s->w) * s->h, '\0');
    std::memcpy(shape.data(), &s->w, 4);
    std::memcpy(shape.data() + 4, &s->h, 4);
    std::size_t k = 8;
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            // With every pixel white, images that differ only in colour give the same silhouette,
            // which is what lets the alpha alone serve as the key.
            row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            shape[k++] = static_cast<char>(row[x * 4 + 3]);
        }
    }
    SDL_UnlockSurface(s);
    if (auto it = silhouettes_.find(shape); it != silhouettes_.end()) {
        t.silhouette = it->second;
        SDL_FreeSurface(s);
        return;
    }
    t.silhouette = make_texture(s, true);
    SDL_FreeSurface(s);
    if (t.silhouette) {
        SDL_SetTextureBlendMode(t.silhouette, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.silhouette, SDL_ScaleModeLinear);
    }
    // A failed texture is stored as null too, so other images of this shape do not try again.
    silhouettes_.emplace(std::move(shape), t.silhouette);
}

}  // namespace pellavo::sdl
