#pragma once
// Texts as images: white, with the coverage in alpha, drawn in their colour by the drawer. One
// image per text, size, weight, wrap, alignment and outline, kept while it is drawn and freed
// after a while unused (scores and timers change every frame). The fonts are the system's
// DejaVu faces, opened once per pixel size.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace pellavo::sdl {

struct TextKey {
    std::string text;
    int px = 0;
    bool bold = false;
    int wrap = 0;  // pixels; 0 = no wrapping
    int align = 0;
    int outline = 0;
    bool operator<(const TextKey& o) const {
        return std::tie(px, bold, wrap, align, outline, text) <
               std::tie(o.px, o.bold, o.wrap, o.align, o.outline, o.text);
    }
};

struct TextImage {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    std::uint64_t last_used = 0;
};

class TextImages {
  public:
    // Text images unused for this many frames are freed.
    static constexpr std::uint64_t kKeepFrames = 120;

    // On the software renderer the images are streaming textures, whose pixels the drawer's
    // own blits read.
    TextImages(SDL_Renderer* r, bool software) : r_(r), software_(software) {}
    ~TextImages();
    TextImages(const TextImages&) = delete;
    TextImages& operator=(const TextImages&) = delete;

    // The image of the text, made on first use and marked used in `frame`; null for an empty
    // text or without a font.
    TextImage* get(const TextKey& key, std::uint64_t frame);
    // Frees the images unused for longer than kKeepFrames; `gone` hears of each texture first.
    void forget_old(std::uint64_t frame, const std::function<void(SDL_Texture*)>& gone);
    // Whether the drawer's blits may read this texture's pixels.
    bool readable(SDL_Texture* t) const { return readable_.count(t) > 0; }

  private:
    TTF_Font* font(int px, bool bold);

    SDL_Renderer* r_;
    bool software_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    bool font_failed_ = false;
    std::map<TextKey, TextImage> images_;
    std::unordered_set<SDL_Texture*> readable_;
};

}  // namespace pellavo::sdl
