#include "platform/sdl/text_images.hpp"

#include <algorithm>
#include <vector>

#include "platform/log.hpp"
#include "platform/sdl/view_math.hpp"

namespace pellavo::sdl {

namespace {
constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

TextImages::~TextImages() {
    for (auto& [k, t] : images_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* TextImages::font(int px, bool bold) {
    px = std::clamp(px, 1, 1000);
    auto key = std::make_pair(px, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(bold ? kFontBold : kFontRegular, px);
    if (!f && bold) f = TTF_OpenFont(kFontRegular, px);
    if (!f && !font_failed_) {
        font_failed_ = true;
        log_error(std::string("draw: cannot open the font ") + kFontRegular + ": " + TTF_GetError() +
                  " (install fonts-dejavu-core); texts are not drawn");
    }
    fonts_[key] = f;
    return f;
}

// A white image of the text (or of its outline), cached by everything that shapes it. Lines
// are broken by the plain text's widths, then each is rendered (outlined or not) and stacked
// at the font's line skip: an outline is wider than its text, and wrapped by its own widths
// a text that just fits would get a stray outline line.
TextImage* TextImages::get(const TextKey& key, std::uint64_t frame) {
    if (key.text.empty()) return nullptr;
    if (auto it = images_.find(key); it != images_.end()) {
        it->second.last_used = frame;
        return it->second.tex ? &it->second : nullptr;
    }
    TextImage& img = images_[key];
    img.last_used = frame;
    TTF_Font* f = font(key.px, key.bold);
    if (!f) return nullptr;
    TTF_SetFontOutline(f, 0);
    const std::vector<std::string> lines = wrap_lines(key.text, key.wrap, [f](const std::string& piece) {
        int w = 0, h = 0;
        if (piece.empty() || TTF_SizeUTF8(f, piece.c_str(), &w, &h) != 0) return 0;
        return w;
    });
    const int skip = TTF_FontLineSkip(f);
    TTF_SetFontOutline(f, key.outline);
    const SDL_Color white{255, 255, 255, 255};
    std::vector<SDL_Surface*> rendered;
    int w = 0, row_h = 0;
    for (const std::string& line : lines) {
        SDL_Surface* s = nullptr;
        if (!line.empty())
            if (SDL_Surface* raw = TTF_RenderUTF8_Blended(f, line.c_str(), white)) {
                s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(raw);
            }
        if (s) {
            w = std::max(w, s->w);
            row_h = std::max(row_h, s->h);
        }
        rendered.push_back(s);
    }
    TTF_SetFontOutline(f, 0);
    SDL_Surface* out = nullptr;
    if (w > 0 && row_h > 0) {
        const int h = static_cast<int>(lines.size() - 1) * skip + row_h;
        out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    }
    if (out) {
        // White everywhere, coverage in alpha; overlapping rows (an outline's descender and the
        // next line's ascender) keep the stronger coverage.
        SDL_LockSurface(out);
        auto* dst = static_cast<Uint8*>(out->pixels);
        for (int y = 0; y < out->h; ++y)
            for (int x = 0; x < out->w; ++x) {
                Uint8* p = dst + y * out->pitch + x * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = 0;
            }
        for (std::size_t i = 0; i < rendered.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (!s) continue;
            const int x0 = key.align == 0 ? 0 : key.align == 2 ? w - s->w : (w - s->w) / 2;
            const int y0 = static_cast<int>(i) * skip;
            SDL_LockSurface(s);
            const auto* src = static_cast<const Uint8*>(s->pixels);
            for (int y = 0; y < s->h && y0 + y < out->h; ++y)
                for (int x = 0; x < s->w && x0 + x < out->w; ++x) {
                    Uint8& a = dst[(y0 + y) * out->pitch + (x0 + x) * 4 + 3];
                    a = std::max(a, src[y * s->pitch + x * 4 + 3]);
                }
            SDL_UnlockSurface(s);
        }
        SDL_UnlockSurface(out);
    }
    for (SDL_Surface* s : rendered)
        if (s) SDL_FreeSurface(s);
    if (!out) return nullptr;
    img.tex = SDL_CreateTextureFromSurface(r_, out);
    // On the software renderer a streaming copy of the same format, whose pixels the
    // modulated blit reads (texts are drawn in their colour, unscaled).
    if (img.tex && software_) {
        Uint32 format = 0;
        SDL_QueryTexture(img.tex, &format, nullptr, nullptr, nullptr);
        SDL_Surface* c = SDL_ConvertSurfaceFormat(out, format, 0);
        SDL_Texture* st =
            c ? SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STREAMING, c->w, c->h) : nullptr;
        if (st && SDL_UpdateTexture(st, nullptr, c->pixels, c->pitch) == 0) {
            SDL_DestroyTexture(img.tex);
            img.tex = st;
            readable_.insert(st);
        } else if (st) {
            SDL_DestroyTexture(st);
        }
        if (c) SDL_FreeSurface(c);
    }
    img.w = out->w;
    img.h = out->h;
    SDL_FreeSurface(out);
    if (!img.tex) return nullptr;
    SDL_SetTextureBlendMode(img.tex, SDL_BLENDMODE_BLEND);
    return &img;
}

void TextImages::forget_old(std::uint64_t frame, const std::function<void(SDL_Texture*)>& gone) {
    for (auto it = images_.begin(); it != images_.end();) {
        if (frame - it->second.last_used > kKeepFrames) {
            if (it->second.tex) {
                if (gone) gone(it->second.tex);
                readable_.erase(it->second.tex);
                SDL_DestroyTexture(it->second.tex);
            }
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pellavo::sdl
