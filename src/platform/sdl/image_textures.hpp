#pragma once
// The images of sprites as textures, by sprite path: decoded on their first draw, with whether
// they are fully opaque, and for cards a silhouette for the highlight. (Decoding every sprite a
// scene hands out ahead, on a thread, decoded about 40 MB for level 1 that was mostly never
// drawn: more CPU, and a third of the peak memory, than the first draws it spared.) On the software renderer
// they are streaming textures, whose pixels the drawer reads to make scaled copies and for its own blits.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pellavo::sdl {

struct Texture {
    SDL_Texture* tex = nullptr;
    SDL_Texture* silhouette = nullptr;  // white in the image's shape, for highlights
    bool silhouette_tried = false;
    bool opaque = false;  // every pixel fully opaque: drawn without blending
    int w = 0, h = 0;
    std::uint64_t last_used = 0;  // the drawer's frame that last asked for it
};

class ImageTextures {
  public:
    ImageTextures(SDL_Renderer* r, bool software) : r_(r), software_(software) {}
    ~ImageTextures();
    ImageTextures(const ImageTextures&) = delete;
    ImageTextures& operator=(const ImageTextures&) = delete;

    // Null (and logged once) for a path without an image. Marks it used in the frame given to
    // set_frame.
    Texture* get(const std::string& path);
    void set_frame(std::uint64_t frame) { frame_ = frame; }
    // Lets go of the images not asked for since `frame` (the launcher's once the board shows,
    // cards gone from the table): decoded again, the same pixels, if asked for later. `gone`
    // hears of each texture first. Bytes freed.
    std::size_t forget_unused(std::uint64_t frame, const std::function<void(SDL_Texture*)>& gone);
    // The card highlight of a texture got from `path` (made on first use).
    SDL_Texture* silhouette(const std::string& path, Texture& t);
    // Whether the pixels of this texture can be read (software renderer only).
    bool readable(SDL_Texture* t) const { return readable_.count(t) > 0; }
    // The decoded pixels held, silhouettes included.
    std::size_t bytes() const;

  private:
    static bool fully_opaque(SDL_Surface* s);
    // The texture of a surface, as SDL_CreateTextureFromSurface makes it; on the software
    // renderer (for `readable` ones) a streaming texture of the same format, so its pixels can
    // be read to make scaled copies.
    SDL_Texture* make_texture(SDL_Surface* s, bool readable);
    // White in the image's shape: the highlight laid over a card. Faces of one shape (every
    // card of a deck) share one: a silhouette per face would hold a second copy of the deck.
    void make_silhouette(Texture& t, SDL_Surface* image);

    SDL_Renderer* r_;
    bool software_;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::string, Texture> textures_;
    std::set<std::string> missing_;  // logged once each
    std::unordered_set<SDL_Texture*> readable_;
    // Silhouettes by shape (size and alpha bytes); they own the textures.
    std::unordered_map<std::string, SDL_Texture*> silhouettes_;
};

}  // namespace pellavo::sdl
